#include "host/PlatformTools.h"

using namespace Qt::StringLiterals;

namespace {

// notify-send turns backslash escapes of the body into characters (so "\\" stands for one
// backslash), and notification daemons read the body as markup, where a label such as "<b>" or
// "<img src=...>" would change what is shown. Both are escaped, so the text arrives as written.
QString notifySendBody(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'&')
            escaped += u"&amp;"_s;
        else if (c == u'<')
            escaped += u"&lt;"_s;
        else if (c == u'>')
            escaped += u"&gt;"_s;
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

PlatformTools::PlatformTools(HostPlatform platform)
    : m_platform(platform)
{ }

ToolCommand PlatformTools::keepDisplayAwake(std::uint64_t seconds) const
{
    const QString limit = QString::number(seconds);
    switch (m_platform) {
    case HostPlatform::MacOS:
        return {u"caffeinate"_s, {u"-d"_s, u"-t"_s, limit}};
    case HostPlatform::Linux:
        return {u"sleep"_s, {limit}};
    }
    return {};
}

ToolCommand PlatformTools::wakeDisplay() const
{
    switch (m_platform) {
    case HostPlatform::MacOS:
        return {u"caffeinate"_s, {u"-u"_s, u"-t"_s, u"5"_s}};
    case HostPlatform::Linux:
        return {u"xset"_s, {u"s"_s, u"reset"_s}};
    }
    return {};
}

ToolCommand PlatformTools::runAsAdministrator(const QStringList& bashArguments) const
{
    switch (m_platform) {
    case HostPlatform::MacOS: {
        QString commandLine = u"bash"_s;
        for (const QString& argument : bashArguments)
            commandLine += u' ' + shellQuote(argument);
        return {u"osascript"_s,
            {u"-e"_s, u"do shell script "_s + appleScriptString(commandLine) + u" with administrator privileges"_s}};
    }
    case HostPlatform::Linux:
        return {u"pkexec"_s, QStringList {u"bash"_s} + bashArguments};
    }
    return {};
}

bool PlatformTools::approvalRefused(const CapturedRun& run) const
{
    if (run.startFailure)
        return false;
    switch (m_platform) {
    case HostPlatform::MacOS:
        return run.standardError.contains(u"User canceled"_s) || run.standardError.contains(u"-128"_s);
    case HostPlatform::Linux:
        // 126: the dialog was dismissed. 127 is pkexec's for "not authorized" (with its own "This
        // incident has been reported."), and also bash's for a command it cannot find: only pkexec's
        // own complaint tells them apart.
        return run.exitStatus == 126
            || (run.exitStatus == 127 && run.standardError.contains(u"Error executing command as another user"_s)
                && run.standardError.contains(u"Not authorized"_s));
    }
    return false;
}

ToolCommand PlatformTools::daemonQuery(const QString& label) const
{
    switch (m_platform) {
    case HostPlatform::MacOS:
        return {u"launchctl"_s, {u"print"_s, u"system/"_s + label}};
    case HostPlatform::Linux:
        return {u"systemctl"_s, {u"list-units"_s, u"--all"_s, u"--plain"_s, u"--no-legend"_s}};
    }
    return {};
}

bool PlatformTools::daemonLoaded(const CapturedRun& run, const QString& label) const
{
    if (run.startFailure)
        return false;
    switch (m_platform) {
    case HostPlatform::MacOS:
        // An unknown service is status 113 with its label in the complaint.
        return run.exitStatus == 0 && run.standardOutput.contains(label);
    case HostPlatform::Linux:
        return run.standardOutput.contains(label);
    }
    return false;
}

ToolCommand PlatformTools::showNotification(const QString& title, const QString& body) const
{
    switch (m_platform) {
    case HostPlatform::MacOS:
        return {u"osascript"_s,
            {u"-e"_s,
                u"display notification "_s + appleScriptString(body) + u" with title "_s + appleScriptString(title)}};
    case HostPlatform::Linux:
        return {u"notify-send"_s, {u"--app-name=Lerchruf"_s, u"--"_s, title, notifySendBody(body)}};
    }
    return {};
}

QString shellQuote(const QString& word)
{
    QString quoted = word;
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

QString appleScriptString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'"';
    return escaped;
}
