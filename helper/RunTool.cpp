#include "helper/RunTool.h"

#include <QProcess>

using namespace Qt::StringLiterals;

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    constexpr int kTimeoutMs = 30'000;
    ToolResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.error = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.error = u"%1 did not finish within %2 s"_s.arg(program).arg(kTimeoutMs / 1000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardError = process.readAllStandardError();
    if (result.exitCode != 0)
        result.error = u"%1 exited with status %2: %3"_s.arg(program)
                           .arg(result.exitCode)
                           .arg(QString::fromUtf8(result.standardError).trimmed());
    return result;
}
