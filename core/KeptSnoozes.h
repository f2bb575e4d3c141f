#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class Storage;

// A pending snooze as the store keeps it: the copy of the record that will ring, and when.
struct KeptSnooze
{
    QJsonObject alarm;
    QDateTime ringAt; // an instant (local time); compared as an instant, never as a wall-clock text
};

// The pending snoozes in the store, so that a snooze outlives a kill, a crash or a power cut of
// the program: the engine writes the whole list whenever a snooze starts, rings or is dropped,
// and reads it once when it starts. Kept under its own key beside the alarm list, so that the list
// itself reads as before, and a program that does not know the key leaves it alone.
//
// Stored value: a JSON array of {"alarm": <record>, "ringAt": "<ISO 8601 UTC with ms>"}.
// Reading is lenient: an element without an object `alarm` or a valid `ringAt` is left out.
class KeptSnoozes
{
public:
    static inline const QString kStorageKey = QStringLiteral("rezede-rur-snoozes");

    explicit KeptSnoozes(Storage& storage);

    QList<KeptSnooze> load() const;
    // Writes the list (an empty list removes the key). false when the write did not reach the
    // store (Storage has said why on the console); the list in memory is the engine's truth, and
    // the next write heals the stored one.
    bool save(const QList<KeptSnooze>& snoozes);

private:
    Storage& m_storage;
};
