#include "shell/SoundOutputCheck.h"

#include "shell/ShellLog.h"
#include "sound/OutputModule.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
// How often the wait for the check's process looks whether the thread is asked to stop.
constexpr int kInterruptPollMs = 100;
} // namespace

Result<> checkSoundOutput(const QString& checkProgram, const QString& module)
{
    QProcess check;
    check.setStandardOutputFile(QProcess::nullDevice());
    check.setStandardInputFile(QProcess::nullDevice());
    check.start(checkProgram, {});
    if (!check.waitForStarted()) {
        qCWarning(lcShell).noquote() << u"Sound output check: cannot start %1 (%2); checking in this process"_s.arg(
            checkProgram, check.errorString());
        return OutputModule::check(module);
    }
    const QDeadlineTimer deadline(kSoundCheckLimitMs);
    QThread* const thread = QThread::currentThread();
    while (!check.waitForFinished(kInterruptPollMs)) {
        if (check.state() == QProcess::NotRunning)
            break; // ended between the two looks
        if (thread->isInterruptionRequested() || deadline.hasExpired()) {
            check.kill();
            check.waitForFinished();
            if (thread->isInterruptionRequested())
                return {};
            return Failure {u"the sound output check ("_s + checkProgram
                + u") did not finish within %1 s; stopped it"_s.arg(kSoundCheckLimitMs / 1000)};
        }
    }
    if (check.exitStatus() == QProcess::CrashExit)
        return Failure {u"the sound output check ("_s + checkProgram + u") crashed"_s};
    if (check.exitCode() == 0)
        return {};
    const QString reason = QString::fromLocal8Bit(check.readAllStandardError()).trimmed();
    if (!reason.isEmpty())
        return Failure {reason};
    return Failure {
        u"the sound output check ("_s + checkProgram + u") failed with exit status %1"_s.arg(check.exitCode())};
}
