#include "host/WakeHelperManager.h"

#include "base/CommandNames.h"
#include "base/CommandResult.h"
#include "base/JsonText.h"
#include "host/HelperInstallChecks.h"
#include "host/SharedFolderFile.h"
#include "schedule/WakeScheduleFormat.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QStringDecoder>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

bool exists(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The texts that differ between install and uninstall.
struct ScriptRun
{
    QString script;
    bool passHelpersDir;
    QString notFound;
    QString startFailed;
    QString succeeded;
    bool appendOutput;
    QString canceled;
    QString failed;
};

} // namespace

namespace {

// The members in declaration order, the one place that names them.
JsonText::OrderedMembers statusMembers(const WakeHelperStatus& status)
{
    return {
        {WakeHelperStatusMember::kInstalled, status.installed},
        {WakeHelperStatusMember::kDaemonLoaded, status.daemon_loaded},
        {WakeHelperStatusMember::kHasSchedule, status.has_schedule},
        {WakeHelperStatusMember::kNextWake, optionalText(status.next_wake)},
        {WakeHelperStatusMember::kLogTail, optionalText(status.log_tail)},
    };
}

} // namespace

QJsonObject toJsonObject(const WakeHelperStatus& status)
{
    QJsonObject object;
    for (const auto& [name, value] : statusMembers(status))
        object.insert(name, value);
    return object;
}

QByteArray toCompactJson(const WakeHelperStatus& status)
{
    return JsonText::compactObject(statusMembers(status)).toUtf8();
}

std::optional<QString> logTail(const QByteArray& log)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(log);
    if (decoder.hasError())
        return std::nullopt;

    constexpr qsizetype keep = 10;
    // Every element but the last was ended by a line feed; the last is what follows the final one.
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    if (lines.constLast().isEmpty())
        lines.removeLast(); // a final line feed ends the last line, it starts no new one
    if (lines.size() > keep)
        lines = lines.mid(lines.size() - keep);
    return lines.join(u'\n');
}

WakeHelperManager::WakeHelperManager(const HelperPaths& paths, const ProcessLauncher& launcher,
    const PlatformTools& tools, ResourceDirProvider resourceDir)
    : m_paths(paths)
    , m_launcher(launcher)
    , m_tools(tools)
    , m_resourceDir(std::move(resourceDir))
{ }

bool WakeHelperManager::isWakeHelperInstalled() const
{
    return anyHelperInstalled(m_paths);
}

WakeHelperStatus WakeHelperManager::wakeHelperStatus() const
{
    WakeHelperStatus status;
    status.installed = anyHelperInstalled(m_paths);
    const HelperInstallation& selected = selectedInstallation(m_paths);

    const ToolCommand query = m_tools.daemonQuery(selected.label);
    status.daemon_loaded = m_tools.daemonLoaded(m_launcher.runCaptured(query.program, query.arguments), selected.label);

    if (const auto content = readRegularFile(selected.scheduleFile, kMaxWakeScheduleBytes)) {
        if (const auto schedule = readWakeSchedule(*content)) {
            status.has_schedule = schedule->enabled && schedule->nextWake.has_value();
            status.next_wake = schedule->nextWake;
        }
    }

    if (const auto log = readRegularFileEnd(selected.logFile, kMaxHelperLogBytes))
        status.log_tail = logTail(*log);
    return status;
}

namespace {

CommandReply runScript(const ResourceDirProvider& resourceDir, const ProcessLauncher& launcher,
    const PlatformTools& tools, const ScriptRun& texts)
{
    const ResourceDirLookup resources = resourceDir ? resourceDir() : ResourceDirLookup(Failure {u"unknown"_s});
    if (!resources)
        return commandError(u"Resource dir error: "_s + resources.error());

    const QString helpersDir = QDir(resources.value()).absoluteFilePath(u"helpers"_s);
    const QString script = QDir(helpersDir).filePath(texts.script);
    if (!exists(script))
        return commandError(texts.notFound + script);

    QStringList bashArguments {script};
    if (texts.passHelpersDir)
        bashArguments.append(helpersDir);
    const ToolCommand elevated = tools.runAsAdministrator(bashArguments);
    const CapturedRun run = launcher.runCaptured(elevated.program, elevated.arguments);
    if (run.startFailure)
        return commandError(texts.startFailed + *run.startFailure);
    if (run.exitStatus == 0)
        return commandResult(texts.appendOutput ? texts.succeeded + u'\n' + run.standardOutput : texts.succeeded);
    if (tools.approvalRefused(run))
        return commandError(texts.canceled);
    return commandError(texts.failed + run.standardError);
}

} // namespace

CommandReply WakeHelperManager::installWakeHelper() const
{
    return runScript(m_resourceDir, m_launcher, m_tools,
        ScriptRun {u"install.sh"_s, true, u"Install script not found at: "_s, u"Failed to run installer: "_s,
            u"Wake Helper installed successfully."_s, true, WakeHelperRefusal::kInstall, u"Installation failed: "_s});
}

CommandReply WakeHelperManager::uninstallWakeHelper() const
{
    return runScript(m_resourceDir, m_launcher, m_tools,
        ScriptRun {u"uninstall.sh"_s, false, u"Uninstall script not found at: "_s, u"Failed to run uninstaller: "_s,
            u"Wake Helper uninstalled successfully."_s, false, WakeHelperRefusal::kUninstall,
            u"Uninstallation failed: "_s});
}
