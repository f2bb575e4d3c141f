#include "host/LoginItem.h"

#include "host/FileReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// One argument of a desktop entry's Exec key: quoted, with the characters that the quoting reserves
// escaped, then with the escapes of any string value of the entry (a backslash doubled), and a
// percent sign doubled since Exec reads it as a field code.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += u"\\\\"_s + c; // the quoting's backslash, escaped for the string value
        else if (c == u'\\')
            quoted += u"\\\\\\\\"_s; // an escaped backslash, both backslashes escaped again
        else if (c == u'%')
            quoted += u"%%"_s;
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}

QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

LoginItem::LoginItem(HostPlatform platform, LoginItemPaths paths)
    : m_platform(platform)
    , m_paths(std::move(paths))
{
    if (m_paths.homeFolder.isEmpty())
        m_paths.homeFolder = QDir::homePath();
    if (m_paths.configFolder.isEmpty())
        m_paths.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (m_paths.executable.isEmpty())
        m_paths.executable = QCoreApplication::applicationFilePath();
}

QString LoginItem::entryPath() const
{
    if (m_platform == HostPlatform::MacOS)
        return m_paths.homeFolder + u"/Library/LaunchAgents/"_s + kAppId + u".plist"_s;
    return m_paths.configFolder + u"/autostart/"_s + kAppId + u".desktop"_s;
}

bool LoginItem::isEnabled() const
{
    return QFileInfo(entryPath()).isFile();
}

CommandReply LoginItem::setEnabled(bool enabled) const
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        if (QFileInfo(path).isSymLink() || entry.exists()) {
            if (!entry.remove())
                return commandError(u"Could not remove "_s + path + u": "_s + entry.errorString());
        }
        return commandResult(false);
    }
    if (m_paths.executable.isEmpty())
        return commandError(u"Could not write "_s + path + u": the program's path is not known"_s);
    const QByteArray content
        = m_platform == HostPlatform::MacOS ? launchAgent(m_paths.executable) : desktopEntry(m_paths.executable);
    if (const Result<> made = createDirectories(QFileInfo(path).path()); !made)
        return commandError(u"Could not write "_s + path + u": "_s + made.error());
    if (const Result<> written = replaceFileContent(path, content, 0644); !written)
        return commandError(u"Could not write "_s + path + u": "_s + written.error());
    return commandResult(true);
}

QByteArray LoginItem::desktopEntry(const QString& executable)
{
    return (u"[Desktop Entry]\n"
            u"Type=Application\n"
            u"Name=Lerchruf\n"
            u"Comment=Starts the alarm clock when you log in\n"
            u"Comment[de]=Startet den Wecker bei der Anmeldung\n"
            u"Exec="_s
        + execArgument(executable)
        + u"\n"
          u"Icon=com.hornwache.clock\n"
          u"Terminal=false\n"
          u"X-GNOME-Autostart-enabled=true\n"_s)
        .toUtf8();
}

QByteArray LoginItem::launchAgent(const QString& executable)
{
    return (
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        u"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        u"<plist version=\"1.0\">\n"
        u"<dict>\n"
        u"    <key>Label</key>\n"
        u"    <string>"_s
        + kAppId
        + u"</string>\n"
          u"    <key>ProgramArguments</key>\n"
          u"    <array>\n"
          u"        <string>"_s
        + xmlText(executable)
        + u"</string>\n"
          u"    </array>\n"
          u"    <key>RunAtLoad</key>\n"
          u"    <true/>\n"
          u"    <key>ProcessType</key>\n"
          u"    <string>Interactive</string>\n"
          u"</dict>\n"
          u"</plist>\n"_s)
        .toUtf8();
}
