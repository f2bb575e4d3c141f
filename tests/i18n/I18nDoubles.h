#pragma once

#include "CommandCaller.h"
#include "LanguageStore.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A language store in memory that counts its writes.
class MemoryLanguageStore final : public LanguageStore
{
public:
    explicit MemoryLanguageStore(std::optional<QString> initial = std::nullopt)
        : stored(std::move(initial))
    { }
    std::optional<QString> load() const override { return stored; }
    void save(const QString& language) override
    {
        stored = language;
        ++writes;
    }

    std::optional<QString> stored;
    int writes = 0;
};

// A host that records every command and answers only when the test says so.
class RecordingCommandCaller final : public CommandCaller
{
public:
    struct Call
    {
        QString command;
        QJsonObject args;
        ReplyHandler onReply;
    };

    void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) override
    {
        calls.append({command, args, std::move(onReply)});
    }

    QList<Call> calls;
};
