#pragma once

#include "schedule/HelperPaths.h"

#include <QString>

#include <sys/types.h>

class Clock;

// The daemon's own log, helper.log in the data folder: one line per event,
// "yyyy-MM-dd HH:mm:ss <event>" in local time, UTF-8, readable by everyone (0644) so that the app
// can show its last lines. Every event is also written to the console (category lerchruf.helper).
//
// The data folder is writable by every user, so each write opens the file afresh without
// following a symbolic link (folder and file) and refuses it unless it is a regular file with a
// single link owned by `ownerUid` (root, 0, in production; tests pass their own uid). A refused
// or failed write is reported on the console and returns false; it never stops the daemon.
//
// Before a line would take the file beyond kRotateBytes, the file is renamed to
// "<fileName>.1", replacing the older one, and a fresh file is started: the log never takes
// more than twice kRotateBytes on disk. Whatever another user put at "<fileName>.1" is replaced
// without following it (a file, a link, a fifo) or removed (an empty folder); where it cannot be
// (a folder with something in it), the file is emptied instead and its first line, like the
// console, says that the older lines were dropped and why.
class HelperLog
{
public:
    static constexpr qint64 kRotateBytes = kMaxHelperLogBytes;

    HelperLog(QString folder, QString fileName, uid_t ownerUid, const Clock& clock);

    bool write(const QString& event);

    QString path() const;

private:
    QString m_folder;
    QString m_fileName;
    uid_t m_ownerUid;
    const Clock& m_clock;
};
