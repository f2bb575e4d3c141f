#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// For tests that start the real program and read what it says on its console.

// Reads the process's console until `text` shows up, the process ends or `ms` have passed; returns
// everything read, so that a failing check can show it.
QByteArray readConsoleUntil(QProcess& process, const QByteArray& text, qint64 ms);

// The key under which the program's settings file holds the stored value `key` (the store puts its
// prefix in front of every key), for tests that write the file before the program starts.
QString settingsFileKey(const QString& key);
