#include "tests/host/StubTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

StubTools::StubTools()
{
    QDir(m_dir.path()).mkpath(u"bin"_s);
    QDir(m_dir.path()).mkpath(u"calls"_s);
}

QString StubTools::binDir() const
{
    return m_dir.filePath(u"bin"_s);
}

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

} // namespace

void StubTools::add(const QString& name, int exitStatus, const QByteArray& standardOutput,
    const QByteArray& standardError, const QByteArray& shellBeforeExit)
{
    const QByteArray calls = QFile::encodeName(m_dir.filePath(u"calls"_s));
    const QByteArray data = QFile::encodeName(m_dir.filePath(u"data."_s + name));
    writeFile(QString::fromUtf8(data + ".out"), standardOutput);
    writeFile(QString::fromUtf8(data + ".err"), standardError);
    // The record is written under a hidden name and then renamed, so a reader never sees half of it.
    const QByteArray script = "#!/bin/sh\n"
                              "PATH=/usr/bin:/bin\n"
                              "record=$(mktemp '"
        + calls
        + "/.run.XXXXXX')\n"
          "if [ $# -gt 0 ]; then printf '%s\\000' \"$@\" > \"$record\"; fi\n"
          "mv \"$record\" '"
        + calls + "/" + name.toUtf8() + ".'\"${record##*.}\"\n" + "cat '" + data + ".out' 2>/dev/null\n" + "cat '"
        + data + ".err' >&2 2>/dev/null\n" + shellBeforeExit + "\nexit " + QByteArray::number(exitStatus) + "\n";
    const QString path = QDir(binDir()).filePath(name);
    writeFile(path, script);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
}

void StubTools::addNotExecutable(const QString& name)
{
    const QString path = QDir(binDir()).filePath(name);
    writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QList<QStringList> StubTools::calls(const QString& name) const
{
    QList<QStringList> result;
    const QDir calls(m_dir.filePath(u"calls"_s));
    for (const QString& entry : calls.entryList({name + u".*"_s}, QDir::Files)) {
        QFile file(calls.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> parts = file.readAll().split('\0');
        parts.removeLast(); // every argument ends with a NUL; an empty record is no arguments
        QStringList arguments;
        for (const QByteArray& part : parts)
            arguments.append(QString::fromUtf8(part));
        result.append(arguments);
    }
    return result;
}

Gate::Gate(const QString& fifoPath)
    : path(QFile::encodeName(fifoPath))
{
    if (::mkfifo(path.constData(), 0600) == 0)
        holder = ::open(path.constData(), O_RDWR | O_CLOEXEC);
}

Gate::~Gate()
{
    if (holder >= 0)
        ::close(holder);
}

void Gate::open(int lines) const
{
    for (int i = 0; i < lines; ++i)
        (void)!::write(holder, "go\n", 3);
}

void touchFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, {});
}

bool endsWithoutBlocking(const std::function<void()>& work, const std::function<void()>& unblock)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work();
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock lock(mutex);
        inTime = ended.wait_for(lock, std::chrono::seconds(20), [&done] { return done; });
    }
    if (!inTime)
        unblock();
    worker.join();
    return inTime;
}
