#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A folder of stand-in tools for the host's ProcessLauncher. Each stub records the arguments of
// every run, then writes the standard output and error it was given and exits with its status.
// Hand binDir() to the launcher as its search path.
class StubTools
{
public:
    StubTools();

    QString binDir() const;
    QString root() const { return m_dir.path(); }

    // shellBeforeExit: extra /bin/sh lines run after recording and before exiting.
    void add(const QString& name, int exitStatus = 0, const QByteArray& standardOutput = {},
        const QByteArray& standardError = {}, const QByteArray& shellBeforeExit = {});
    // A file of that name that may not be executed.
    void addNotExecutable(const QString& name);

    // The arguments of each finished run of the tool, in no particular order.
    QList<QStringList> calls(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// A FIFO that stays open for reading, so that stubs can block on "read line < <path>" until the
// test writes a line to it.
struct Gate
{
    explicit Gate(const QString& fifoPath);
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Lets that many waiting stubs go.
    void open(int lines = 1) const;

    QByteArray path;
    int holder = -1;
};

// Creates an empty file (and its folders) at path.
void touchFile(const QString& path);

// Runs work on a thread of its own and waits for it to end, for 20 s at most. True when it ended;
// otherwise unblock() is called to free it (e.g. by opening the FIFO it waits on), the thread is
// joined, and the answer is false. For checks that something never blocks.
bool endsWithoutBlocking(const std::function<void()>& work, const std::function<void()>& unblock);
