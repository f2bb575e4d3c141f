#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// File-system steps of the schedule writers. Each answers nothing on success, or the operating
// system's description of the failure.

// Creates the directory and every missing parent; an existing directory is success.
std::optional<QString> createDirectories(const QString& path);

// Replaces the file's whole content so that a reader sees either the old or the new content,
// never an empty or partial file: the bytes go to a new file in the same directory, which is then
// renamed over the target. Where the directory does not let this user replace the file (no write
// right on it, or the sticky bit and a file owned by someone else) but the file itself is
// writable, the content is written in place instead, as the only way left. A symbolic link at the
// target is replaced, never followed.
//
// mode: the permission bits the file gets; without it the file keeps the bits of the file it
// replaces, or the bits of a newly created file (0666 less the umask). Failing to set bits is not
// an error.
std::optional<QString> replaceFileContent(
    const QString& path, const QByteArray& content, std::optional<mode_t> mode = std::nullopt);
