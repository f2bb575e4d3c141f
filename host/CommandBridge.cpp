#include "host/CommandBridge.h"

#include "base/CommandNames.h"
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
    , m_power(m_launcher, m_tools, std::move(setup.power))
    , m_notifications(m_launcher, m_tools)
    , m_schedule(m_paths, setup.clock ? *setup.clock : *m_ownClock)
    , m_helper(m_paths, m_launcher, m_tools, std::move(setup.resourceDir))
    , m_loginItem(setup.platform, std::move(setup.loginItem))
    , m_menuLanguage(std::move(setup.setMenuLanguage))
    , m_menuContext(setup.menuContext ? setup.menuContext : QCoreApplication::instance())
{ }

const QStringList& CommandBridge::commandNames()
{
    static const QStringList names {
        Command::kPreventSleep,
        Command::kWakeScreen,
        Command::kScheduleWake,
        Command::kCheckSleepPermission,
        Command::kIsWakeHelperInstalled,
        Command::kGetWakeHelperStatus,
        Command::kInstallWakeHelper,
        Command::kUninstallWakeHelper,
        Command::kUpdateWakeSchedule,
        Command::kSetMenuLanguage,
        Command::kNotifyMissedAlarm,
        Command::kIsStartAtLogin,
        Command::kSetStartAtLogin,
    };
    return names;
}

bool CommandBridge::isCommand(const QString& name)
{
    return commandNames().contains(name, Qt::CaseSensitive);
}

CommandBridge::Touches CommandBridge::touches(const QString& name)
{
    if (name == Command::kInstallWakeHelper || name == Command::kUninstallWakeHelper)
        return Touches::Installation;
    if (name == Command::kScheduleWake || name == Command::kUpdateWakeSchedule)
        return Touches::WakeSchedule;
    if (name == Command::kPreventSleep)
        return Touches::KeepAwake;
    if (name == Command::kSetMenuLanguage)
        return Touches::MenuBar;
    if (name == Command::kSetStartAtLogin)
        return Touches::LoginItem;
    return Touches::Nothing;
}

std::optional<CommandReply> CommandBridge::handle(const QString& name, const QJsonObject& arguments) const
{
    CommandArguments args(name, arguments);
    const auto failed = [&args] { return commandError(*args.error()); };

    if (name == Command::kPreventSleep) {
        const auto minutes = args.unsigned32(CommandArgument::kMinutes);
        return minutes ? m_power.preventSleep(*minutes) : failed();
    }
    if (name == Command::kWakeScreen)
        return m_power.wakeScreen();
    if (name == Command::kScheduleWake) {
        const auto hour = args.unsigned8(CommandArgument::kHour);
        const auto minute = args.unsigned8(CommandArgument::kMinute);
        return hour && minute ? m_schedule.scheduleWake(*hour, *minute) : failed();
    }
    if (name == Command::kCheckSleepPermission)
        return commandResult(true);
    if (name == Command::kIsWakeHelperInstalled)
        return commandResult(m_helper.isWakeHelperInstalled());
    if (name == Command::kGetWakeHelperStatus)
        return commandResult(toJsonObject(m_helper.wakeHelperStatus()));
    if (name == Command::kInstallWakeHelper)
        return m_helper.installWakeHelper();
    if (name == Command::kUninstallWakeHelper)
        return m_helper.uninstallWakeHelper();
    if (name == Command::kUpdateWakeSchedule) {
        const auto nextWake = args.optionalText(CommandArgument::kNextWake);
        const auto alarmTime = args.optionalText(CommandArgument::kAlarmTime);
        const auto label = args.optionalText(CommandArgument::kLabel);
        if (args.error())
            return failed();
        return m_schedule.updateWakeSchedule(*nextWake, *alarmTime, *label);
    }
    if (name == Command::kSetMenuLanguage) {
        const auto language = args.text(CommandArgument::kLanguage);
        return language ? setMenuLanguage(*language) : failed();
    }
    if (name == Command::kNotifyMissedAlarm) {
        const auto label = args.text(CommandArgument::kLabel);
        const auto time = args.text(CommandArgument::kTime);
        const auto title = args.optionalText(CommandArgument::kTitle);
        const auto body = args.optionalText(CommandArgument::kBody);
        if (args.error())
            return failed();
        return m_notifications.notifyMissedAlarm(*label, *time, *title, *body);
    }
    if (name == Command::kIsStartAtLogin)
        return commandResult(m_loginItem.isEnabled());
    if (name == Command::kSetStartAtLogin) {
        const auto enabled = args.boolean(CommandArgument::kEnabled);
        return enabled ? m_loginItem.setEnabled(*enabled) : failed();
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
