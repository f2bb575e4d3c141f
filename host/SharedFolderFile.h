#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Files in the wake helper's data folder, which every user may write to. Anyone can put a FIFO,
// a socket or a symbolic link there under the names the host reads and writes, so no file there
// is opened in a way that can block or be redirected: every open is O_NONBLOCK | O_NOFOLLOW |
// O_CLOEXEC and is followed by fstat(), and anything but a regular file is refused.

// The whole content of a regular file of at most maxBytes; none when it is missing, unreadable,
// larger, or anything but a regular file (a FIFO or a link counts as no file). Never blocks on a
// FIFO, and never holds more than maxBytes + 1 bytes of a file planted there to be huge.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// The end of a regular file, at most maxBytes of it: the whole file when it is no larger; else
// what follows the first line feed within its last maxBytes, so that it starts with a whole line.
// None as for readRegularFile.
std::optional<QByteArray> readRegularFileEnd(const QString& path, qint64 maxBytes);

// "<path> is a named pipe, not a regular file" and the like, for the kind of file in mode.
QString notARegularFile(const QString& path, mode_t mode);
