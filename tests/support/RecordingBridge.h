#pragma once

#include "base/CommandCaller.h"

#include <QList>

// A command bridge for tests: records every call and answers only when the test says so, in the
// order the test chooses, so that slow answers and interleavings can be scripted.
class RecordingBridge final : public CommandCaller
{
public:
    struct Call
    {
        QString command;
        QJsonObject args;
        ReplyHandler onReply;
        bool answered = false;
    };

    void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) override
    {
        m_calls.append({command, args, std::move(onReply), false});
    }

    const QList<Call>& calls() const { return m_calls; }
    QStringList commands() const
    {
        QStringList names;
        for (const Call& c : m_calls)
            names << c.command;
        return names;
    }
    int count(const QString& command) const { return static_cast<int>(commands().count(command)); }
    int pending(const QString& command) const
    {
        int n = 0;
        for (const Call& c : m_calls)
            n += (c.command == command && !c.answered) ? 1 : 0;
        return n;
    }

    // Answers the oldest unanswered call of that command; false when there is none.
    bool answer(const QString& command, const CommandReply& reply)
    {
        for (Call& c : m_calls) {
            if (c.command == command && !c.answered) {
                c.answered = true;
                ReplyHandler handler = c.onReply; // the handler may issue new calls
                handler(reply);
                return true;
            }
        }
        return false;
    }

    // Answers the oldest unanswered call of any command; false when there is none.
    bool answerOldest(const CommandReply& reply)
    {
        for (Call& c : m_calls) {
            if (!c.answered)
                return answer(c.command, reply);
        }
        return false;
    }

    // Forgets every call so far, answered or not.
    void clear() { m_calls.clear(); }

    static CommandReply ok(const QJsonValue& value = QJsonValue()) { return {true, value, {}}; }
    static CommandReply failure(const QString& error) { return {false, {}, error}; }

private:
    QList<Call> m_calls;
};
