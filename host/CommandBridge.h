#pragma once

#include "base/Clock.h"
#include "base/CommandCaller.h"
#include "base/HostPlatform.h"
#include "base/Result.h"
#include "host/LoginItem.h"
#include "host/NotificationCommands.h"
#include "host/PlatformTools.h"
#include "host/PowerCommands.h"
#include "host/ProcessLauncher.h"
#include "host/ResourceDir.h"
#include "host/WakeHelperManager.h"
#include "host/WakeScheduleWriter.h"
#include "schedule/HelperPaths.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Rebuilds the menu bar in the given language; fails with the reason it could not.
// Always run on the thread of HostSetup::menuContext (the main thread).
using MenuLanguageHandler = std::function<Result<>(const QString& language)>;

// What the commands reach. Tests re-root the paths and put stub tools on the search path.
struct HostSetup
{
    HostPlatform platform = nativeHostPlatform();
    QString pathRoot; // put in front of every installation path; empty in production
    std::optional<QString> searchPath; // PATH for the tools; none means the host's own
    ResourceDirProvider resourceDir; // the folder holding "helpers/"
    const Clock* clock = nullptr; // local wall clock for schedule_wake; must outlive the bridge
    MenuLanguageHandler setMenuLanguage;
    QObject* menuContext = nullptr; // an object on the main thread; none means the application object
    PowerServices power; // the buses and the display that keep-awake and screen wake use on Linux
    LoginItemPaths loginItem; // where "start at login" writes its entry; empty members: the user's own
};

// The host's table of commands: prevent_sleep, wake_screen, schedule_wake, check_sleep_permission,
// is_wake_helper_installed, get_wake_helper_status, install_wake_helper, uninstall_wake_helper,
// update_wake_schedule, set_menu_language, notify_missed_alarm, is_start_at_login,
// set_start_at_login - and nothing else.
//
// A call is routed by its exact name (case, blanks and punctuation count). Its arguments are
// converted in the table's order and the first failure is the answer; the command then does not
// run. Results: texts as JSON strings, booleans (set_start_at_login: whether the entry is there
// afterwards), the status as a JSON object, null for set_menu_language. Calls share nothing and may run on any thread,
// concurrently; set_menu_language hands its work to the main thread and waits for it there, so it must not be called
// from a thread that the main thread waits for. Keeping the commands that change the same thing in the order they were
// sent is the caller's business (see touches() and AsyncCommandCaller).
class CommandBridge
{
public:
    explicit CommandBridge(HostSetup setup);
    CommandBridge(const CommandBridge&) = delete;
    CommandBridge& operator=(const CommandBridge&) = delete;

    // The command names, in table order.
    static const QStringList& commandNames();
    static bool isCommand(const QString& name);
    // What outside the call a command changes. Of two calls that change the same thing, the one
    // sent later must take effect later; calls that change different things (or nothing) are
    // independent of each other.
    enum class Touches
    {
        Nothing, // reads only, or starts a tool that nothing later depends on
        Installation, // install_wake_helper, uninstall_wake_helper
        WakeSchedule, // schedule_wake, update_wake_schedule: the wake schedule file
        KeepAwake, // prevent_sleep: the keep-awake requests held or started
        MenuBar, // set_menu_language
        LoginItem, // set_start_at_login: the login entry
    };
    static Touches touches(const QString& name);

    // The shell's handler: nothing when the name is not in the table (the request is not taken),
    // otherwise the command's answer.
    std::optional<CommandReply> handle(const QString& name, const QJsonObject& arguments) const;
    // handle(), with an unknown name answered by the error "Command <name> not found".
    CommandReply answer(const QString& name, const QJsonObject& arguments) const;

private:
    CommandReply setMenuLanguage(const QString& language) const;

    std::unique_ptr<SystemClock> m_ownClock; // only when the setup brought no clock
    HelperPaths m_paths;
    ProcessLauncher m_launcher;
    PlatformTools m_tools;
    PowerCommands m_power;
    NotificationCommands m_notifications;
    WakeScheduleWriter m_schedule;
    WakeHelperManager m_helper;
    LoginItem m_loginItem;
    MenuLanguageHandler m_menuLanguage;
    QPointer<QObject> m_menuContext;
};
