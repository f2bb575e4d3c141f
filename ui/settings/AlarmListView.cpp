#include "ui/settings/AlarmListView.h"

#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "ui/settings/ElidedLabel.h"
#include "ui/settings/SkipNextButton.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kMaxListHeight = 300;

// The row's info region: a click on it opens the editor for the row's record.
class ClickableInfo final : public QWidget
{
public:
    explicit ClickableInfo(std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("alarm-info"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

QLabel* label(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}
} // namespace

AlarmListView::AlarmListView(AlarmManager& alarms, Translate translate, QWidget* parent)
    : QScrollArea(parent)
    , m_alarms(alarms)
    , m_translate(std::move(translate))
    , m_content(new QWidget)
    , m_rows(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("alarms-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("alarms-list-content"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    m_rows->addWidget(buildEmptyState());
    setWidget(m_content);
    fitHeight();
    connect(&m_alarms, &AlarmManager::alarmsChanged, this, &AlarmListView::renderAlarms);
}

void AlarmListView::fitHeight()
{
    m_rows->activate();
    setFixedHeight(std::min(kMaxListHeight, m_content->sizeHint().height()));
}

void AlarmListView::renderAlarms()
{
    const QList<QJsonObject> alarms = m_alarms.getAlarms();
    // A draw may start from a row's own switch: take the old rows out now, delete them later.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    QList<QWidget*> rows;
    if (alarms.isEmpty()) {
        rows << buildEmptyState();
    } else {
        for (const QJsonObject& alarm : alarms)
            rows << buildRow(alarm);
    }
    for (QWidget* row : rows) {
        m_rows->addWidget(row);
        row->show(); // counts for the height at once, not after the layout's deferred show
    }
    fitHeight();
}

void AlarmListView::toggleAlarm(const QString& id, bool enabled)
{
    m_alarms.updateAlarm(id, AlarmRecord::switched(enabled));
}

QWidget* AlarmListView::buildEmptyState()
{
    auto* empty
        = label(QStringLiteral("empty-state"), translateOrKey(m_translate, QStringLiteral("noAlarms")), nullptr);
    empty->setAlignment(Qt::AlignCenter);
    return empty;
}

QWidget* AlarmListView::buildRow(const QJsonObject& alarm)
{
    const QString id = AlarmRecord::id(alarm);
    const bool enabled = AlarmRecord::enabled(alarm);

    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("alarm-item"));
    row->setProperty("alarmId", id);
    row->setAttribute(Qt::WA_Hover);
    Marks::set(row, "disabled", !enabled);
    if (!enabled) {
        auto* half = new QGraphicsOpacityEffect(row);
        half->setOpacity(0.5);
        row->setGraphicsEffect(half);
    }
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(15, 12, 15, 12);
    rowLayout->setSpacing(10);

    auto* info = new ClickableInfo([this, id] { emit editRequested(id); });
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);

    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(10);
    auto* time = label(QStringLiteral("alarm-time-display"), AlarmRecord::time(alarm), info);
    auto* glow = new QGraphicsDropShadowEffect(time);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    glow->setColor(Palette::digitGlow);
    time->setGraphicsEffect(glow);
    timeLine->addWidget(time, 0, Qt::AlignVCenter);
    if (AlarmRecord::isOnce(alarm))
        timeLine->addWidget(
            label(QStringLiteral("badge-once"), translateOrKey(m_translate, QStringLiteral("once")), info), 0,
            Qt::AlignVCenter);
    timeLine->addStretch();
    auto* skip = new SkipNextButton(m_alarms, m_translate, info);
    skip->showAlarm(alarm);
    timeLine->addWidget(skip, 0, Qt::AlignVCenter);
    infoLayout->addLayout(timeLine);

    const QString text = AlarmRecord::label(alarm);
    infoLayout->addSpacing(4);
    // However long the label, it ends in "…" inside the row, so the switch stays in view.
    infoLayout->addWidget(new ElidedLabel(QStringLiteral("alarm-details"),
        text.isEmpty() ? translateOrKey(m_translate, QStringLiteral("alarm")) : text, info));

    infoLayout->addSpacing(6);
    auto* days = new QWidget(info);
    days->setObjectName(QStringLiteral("alarm-days-mini"));
    auto* dayLayout = new QHBoxLayout(days);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->setSpacing(4);
    for (const QString& code : WEEKDAYS_MAP) {
        auto* letter = label(
            QStringLiteral("day-mini"), translateOrKey(m_translate, QStringLiteral("weekdays.narrow.") + code), days);
        letter->setProperty("day", code);
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(20, 20);
        Marks::set(letter, "active", AlarmRecord::hasDay(alarm, code));
        dayLayout->addWidget(letter);
    }
    dayLayout->addStretch();
    infoLayout->addWidget(days);

    auto* toggle = new ToggleSwitch(ToggleSwitch::Tone::List, row);
    toggle->setObjectName(QStringLiteral("alarm-toggle"));
    toggle->setProperty(Marks::kKeepsClick, true);
    toggle->setChecked(enabled);
    connect(toggle, &ToggleSwitch::clicked, this, [this, id](bool on) { toggleAlarm(id, on); });

    rowLayout->addWidget(info, 1);
    rowLayout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}
