#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a system tool (found on PATH) to its end and collects what it said. Tests put stub
// executables first on PATH.
struct ToolResult
{
    bool started = false; // false: `error` holds why the tool could not be run
    int exitCode = -1;
    QByteArray standardError;
    QString error;

    bool succeeded() const { return started && exitCode == 0; }
};

ToolResult runTool(const QString& program, const QStringList& arguments);
