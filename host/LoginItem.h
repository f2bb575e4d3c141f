#pragma once

#include "base/CommandResult.h"
#include "base/HostPlatform.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Where the login item lives and what it starts. An empty member takes the user's own: the home
// folder, the configuration folder ($XDG_CONFIG_HOME, else ~/.config) and this running program's
// path (the installed one, or inside the macOS bundle the bundle's executable). Tests re-root them.
struct LoginItemPaths
{
    QString homeFolder;
    QString configFolder;
    QString executable;
};

// "Start at login": an entry that the session starts when the user logs in, named by the app id.
// - Linux: an XDG autostart entry, <config folder>/autostart/<app id>.desktop, whose Exec starts
//   the program by its full path.
// - macOS: a per-user launch agent, ~/Library/LaunchAgents/<app id>.plist, with RunAtLoad and the
//   bundle's executable as its program; launchd reads it at the next login (it is not loaded now,
//   so switching on starts no second copy).
// The file is the truth: the switch shows whether it is there, also after it was removed by hand.
// Both are written through the host's file writer (whole file or nothing) and removed on switching
// off. Runs on any thread; calls for the same item must not overlap (the caller keeps their order).
class LoginItem
{
public:
    static inline const QString kAppId = QStringLiteral("com.hornwache.clock");

    LoginItem(HostPlatform platform, LoginItemPaths paths);

    QString entryPath() const;
    bool isEnabled() const;
    // Writes or removes the entry; answers the state afterwards (true = starts at login), or why
    // it could not: "Could not write <path>: <reason>", "Could not remove <path>: <reason>".
    CommandReply setEnabled(bool enabled) const;

    // The entry's text for an executable path.
    static QByteArray desktopEntry(const QString& executable);
    static QByteArray launchAgent(const QString& executable);

private:
    HostPlatform m_platform;
    LoginItemPaths m_paths;
};
