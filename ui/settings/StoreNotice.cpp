#include "ui/settings/StoreNotice.h"

#include "core/AlarmManager.h"

using namespace Qt::StringLiterals;

namespace {

QString reasonKey(SaveObstacle obstacle)
{
    switch (obstacle) {
    case SaveObstacle::Unreadable:
        return u"storeReason.unreadable"_s;
    case SaveObstacle::ReadOnlyFile:
        return u"storeReason.readOnlyFile"_s;
    case SaveObstacle::ReadOnlyFolder:
        return u"storeReason.readOnlyFolder"_s;
    case SaveObstacle::ReadOnlyFileSystem:
        return u"storeReason.readOnlyFileSystem"_s;
    case SaveObstacle::NotAFolder:
        return u"storeReason.notAFolder"_s;
    case SaveObstacle::Full:
        return u"storeReason.full"_s;
    case SaveObstacle::None:
    case SaveObstacle::Other:
        break;
    }
    return u"storeReason.other"_s;
}

} // namespace

StoreNotice::StoreNotice(AlarmManager& alarms, Translate translate, QWidget* parent)
    : QLabel(parent)
    , m_alarms(alarms)
    , m_translate(std::move(translate))
{
    setObjectName(u"store-notice"_s);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    connect(&m_alarms, &AlarmManager::saveStatusChanged, this, &StoreNotice::refresh);
    connect(&m_alarms, &AlarmManager::alarmsChanged, this, &StoreNotice::refresh);
    refresh();
}

void StoreNotice::refresh()
{
    using State = AlarmManager::SaveStatus::State;
    const AlarmManager::SaveStatus& status = m_alarms.saveStatus();
    if (status.state == State::Saved) {
        setVisible(false);
        clear();
        return;
    }
    const QVariantMap values {
        {u"reason"_s, translateOrKey(m_translate, reasonKey(status.obstacle))},
        {u"file"_s, m_alarms.storeLocation()},
    };
    setText(
        translateOrKey(m_translate, status.state == State::ReadOnly ? u"storeReadOnly"_s : u"storeNotSaved"_s, values));
    setVisible(true);
}
