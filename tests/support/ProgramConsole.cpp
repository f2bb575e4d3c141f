#include "tests/support/ProgramConsole.h"

#include "core/Storage.h"

#include <QDeadlineTimer>

#include <algorithm>

QByteArray readConsoleUntil(QProcess& process, const QByteArray& text, qint64 ms)
{
    QByteArray console;
    const QDeadlineTimer deadline(ms);
    while (!console.contains(text) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            console += process.readAll();
    }
    return console + process.readAll();
}

QString settingsFileKey(const QString& key)
{
    return Storage::kPrefix + key;
}
