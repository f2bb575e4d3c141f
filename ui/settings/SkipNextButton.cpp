#include "ui/settings/SkipNextButton.h"

#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/NextAlarm.h"
#include "ui/style/Marks.h"

using namespace Qt::StringLiterals;

SkipNextButton::SkipNextButton(AlarmManager& alarms, Translate translate, QWidget* parent)
    : QPushButton(parent)
    , m_alarms(alarms)
    , m_translate(std::move(translate))
{
    setObjectName(u"skip-next"_s);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setProperty(Marks::kKeepsClick, true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_id.isEmpty())
            m_alarms.toggleSkipNext(m_id);
    });
}

void SkipNextButton::showAlarm(const std::optional<QJsonObject>& record)
{
    const bool offered = record && canSkipNext(*record);
    m_id = offered ? AlarmRecord::id(*record) : QString();
    Marks::set(this, "hidden", !offered);
    if (!offered)
        return;
    const std::optional<QDateTime> skipped = m_alarms.pendingSkip(*record);
    setText(skipped ? skipText(*skipped, m_translate) : translateOrKey(m_translate, u"skipNext"_s));
    // A person using a screen reader hears what a click does.
    setAccessibleName(text());
    Marks::set(this, "active", skipped.has_value());
}
