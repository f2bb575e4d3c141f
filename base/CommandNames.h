#pragma once

#include <QString>

// The names that the interface and the host agree on for the command bridge: the commands, their
// argument keys and the members of the wake helper's status. The host routes by these names and
// the interface calls by them; a name is matched exactly (case, underscores and blanks count).
namespace Command {

inline const QString kPreventSleep = QStringLiteral("prevent_sleep");
inline const QString kWakeScreen = QStringLiteral("wake_screen");
inline const QString kScheduleWake = QStringLiteral("schedule_wake");
inline const QString kCheckSleepPermission = QStringLiteral("check_sleep_permission");
inline const QString kIsWakeHelperInstalled = QStringLiteral("is_wake_helper_installed");
inline const QString kGetWakeHelperStatus = QStringLiteral("get_wake_helper_status");
inline const QString kInstallWakeHelper = QStringLiteral("install_wake_helper");
inline const QString kUninstallWakeHelper = QStringLiteral("uninstall_wake_helper");
inline const QString kUpdateWakeSchedule = QStringLiteral("update_wake_schedule");
inline const QString kSetMenuLanguage = QStringLiteral("set_menu_language");
inline const QString kNotifyMissedAlarm = QStringLiteral("notify_missed_alarm");
inline const QString kIsStartAtLogin = QStringLiteral("is_start_at_login");
inline const QString kSetStartAtLogin = QStringLiteral("set_start_at_login");

} // namespace Command

// Keys of the commands' argument objects; the command that takes each is named beside it.
namespace CommandArgument {

inline const QString kMinutes = QStringLiteral("minutes"); // prevent_sleep
inline const QString kHour = QStringLiteral("hour"); // schedule_wake
inline const QString kMinute = QStringLiteral("minute"); // schedule_wake
inline const QString kNextWake = QStringLiteral("nextWake"); // update_wake_schedule
inline const QString kAlarmTime = QStringLiteral("alarmTime"); // update_wake_schedule
inline const QString kLabel = QStringLiteral("label"); // update_wake_schedule, notify_missed_alarm
inline const QString kTime = QStringLiteral("time"); // notify_missed_alarm
inline const QString kTitle = QStringLiteral("title"); // notify_missed_alarm
inline const QString kBody = QStringLiteral("body"); // notify_missed_alarm
inline const QString kLanguage = QStringLiteral("language"); // set_menu_language
inline const QString kEnabled = QStringLiteral("enabled"); // set_start_at_login

} // namespace CommandArgument

// Members of the object that get_wake_helper_status answers.
namespace WakeHelperStatusMember {

inline const QString kInstalled = QStringLiteral("installed");
inline const QString kDaemonLoaded = QStringLiteral("daemon_loaded");
inline const QString kHasSchedule = QStringLiteral("has_schedule");
inline const QString kNextWake = QStringLiteral("next_wake");
inline const QString kLogTail = QStringLiteral("log_tail");

} // namespace WakeHelperStatusMember

// The errors of install_wake_helper and uninstall_wake_helper when the administrator's approval was
// not given (the dialog dismissed, or the user not authorized): nothing was changed. The interface
// shows its own text for them.
namespace WakeHelperRefusal {

inline const QString kInstall = QStringLiteral("Installation canceled by the user.");
inline const QString kUninstall = QStringLiteral("Uninstallation canceled by the user.");

} // namespace WakeHelperRefusal
