#include "host/CommandBridge.h"

#include "base/CommandResult.h"
#include "host/CommandArguments.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

CommandBridge::CommandBridge(HostSetup setup)
    : m_ownClock(setup.clock ? nullptr : std::make_unique<SystemClock>())
    , m_paths(setup.pathRoot, setup.platform)
    , m_launcher(std::move(setup.searchPath))
    , m_tools(setup.platform)
    , m_power(m_launcher, m_tools)
    , m_notifications(m_launcher, m_tools)
    , m_schedule(m_paths, setup.clock ? *setup.clock : *m_ownClock)
    , m_helper(m_paths, m_launcher, m_tools, std::move(setup.resourceDir))
    , m_menuLanguage(std::move(setup.setMenuLanguage))
    , m_menuContext(setup.menuContext ? setup.menuContext : QCoreApplication::instance())
{ }

const QStringList& CommandBridge::commandNames()
{
    static const QStringList names {
        u"prevent_sleep"_s,
        u"wake_screen"_s,
        u"schedule_wake"_s,
        u"check_sleep_permission"_s,
        u"is_wake_helper_installed"_s,
        u"get_wake_helper_status"_s,
        u"install_wake_helper"_s,
        u"uninstall_wake_helper"_s,
        u"update_wake_schedule"_s,
        u"set_menu_language"_s,
        u"notify_missed_alarm"_s,
    };
    return names;
}

bool CommandBridge::isCommand(const QString& name)
{
    return commandNames().contains(name, Qt::CaseSensitive);
}

bool CommandBridge::changesState(const QString& name)
{
    static const QStringList names {
        u"prevent_sleep"_s,
        u"schedule_wake"_s,
        u"install_wake_helper"_s,
        u"uninstall_wake_helper"_s,
        u"update_wake_schedule"_s,
        u"set_menu_language"_s,
    };
    return names.contains(name, Qt::CaseSensitive);
}

std::optional<CommandReply> CommandBridge::handle(const QString& name, const QJsonObject& arguments) const
{
    CommandArguments args(name, arguments);
    const auto failed = [&args] { return commandError(*args.error()); };

    if (name == u"prevent_sleep"_s) {
        const auto minutes = args.unsigned32(u"minutes"_s);
        return minutes ? m_power.preventSleep(*minutes) : failed();
    }
    if (name == u"wake_screen"_s)
        return m_power.wakeScreen();
    if (name == u"schedule_wake"_s) {
        const auto hour = args.unsigned8(u"hour"_s);
        const auto minute = args.unsigned8(u"minute"_s);
        return hour && minute ? m_schedule.scheduleWake(*hour, *minute) : failed();
    }
    if (name == u"check_sleep_permission"_s)
        return commandResult(true);
    if (name == u"is_wake_helper_installed"_s)
        return commandResult(m_helper.isWakeHelperInstalled());
    if (name == u"get_wake_helper_status"_s)
        return commandResult(toJsonObject(m_helper.wakeHelperStatus()));
    if (name == u"install_wake_helper"_s)
        return m_helper.installWakeHelper();
    if (name == u"uninstall_wake_helper"_s)
        return m_helper.uninstallWakeHelper();
    if (name == u"update_wake_schedule"_s) {
        const auto nextWake = args.optionalText(u"nextWake"_s);
        const auto alarmTime = args.optionalText(u"alarmTime"_s);
        const auto label = args.optionalText(u"label"_s);
        if (args.error())
            return failed();
        return m_schedule.updateWakeSchedule(*nextWake, *alarmTime, *label);
    }
    if (name == u"set_menu_language"_s) {
        const auto language = args.text(u"language"_s);
        return language ? setMenuLanguage(*language) : failed();
    }
    if (name == u"notify_missed_alarm"_s) {
        const auto label = args.text(u"label"_s);
        const auto time = args.text(u"time"_s);
        const auto title = args.optionalText(u"title"_s);
        const auto body = args.optionalText(u"body"_s);
        if (args.error())
            return failed();
        return m_notifications.notifyMissedAlarm(*label, *time, *title, *body);
    }
    return std::nullopt;
}

CommandReply CommandBridge::answer(const QString& name, const QJsonObject& arguments) const
{
    if (auto reply = handle(name, arguments))
        return *std::move(reply);
    return commandError(u"Command "_s + name + u" not found"_s);
}

CommandReply CommandBridge::setMenuLanguage(const QString& language) const
{
    if (!m_menuLanguage)
        return commandError(u"The menu bar cannot be rebuilt: no menu bar is installed"_s);

    Result<> changed;
    QObject* const context = m_menuContext.data();
    if (!context || context->thread() == QThread::currentThread()) {
        changed = m_menuLanguage(language);
    } else {
        const bool delivered = QMetaObject::invokeMethod(
            context, [&] { changed = m_menuLanguage(language); }, Qt::BlockingQueuedConnection);
        if (!delivered)
            changed = Failure {u"The menu bar cannot be rebuilt: the main thread is not reachable"_s};
    }
    if (!changed)
        return commandError(changed.error());
    return commandResult(QJsonValue(QJsonValue::Null));
}
