#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// File-system steps of the schedule writers. Each fails with the operating system's description
// of the failure (or a text naming what stands in the way).
//
// The schedule's folder may be writable by every user, so nothing here follows a link planted at
// the folder's or the file's name, and nothing blocks on a FIFO put there: the folder is opened
// once with O_NOFOLLOW and every step works relative to that descriptor (see SharedFolderFile.h).

// Creates the directory and every missing parent; an existing directory is success. The directory
// itself must be a real one: a symbolic link in its place is an error ("<path> is a symbolic link,
// not a folder"). Links among the parents are followed, as system folders may be links.
Result<> createDirectories(const QString& path);

// Sets a folder's permission bits without following a link at its name.
Result<> setFolderMode(const QString& path, mode_t mode);

// Replaces the file's whole content so that a reader sees either the old or the new content,
// never an empty or partial file: the bytes go to a new file in the same directory, which is then
// renamed over the target. Where the directory does not let this user replace the file (no write
// right on it, or the sticky bit and a file owned by someone else) but the file itself is
// writable, the content is written in place instead, as the only way left. Whatever has the
// target's name (a file, a FIFO, a symbolic link) is replaced; a link is never followed. A link at
// the folder's name is an error ("<folder> is a symbolic link, not a folder").
//
// mode: the permission bits the file gets; without it the file keeps the bits of the file it
// replaces, or the bits of a newly created file (0666 less the umask). Failing to set bits is not
// an error.
Result<> replaceFileContent(const QString& path, const QByteArray& content, std::optional<mode_t> mode = std::nullopt);

// Cuts the file and writes the new content in place, creating the file when it is missing: the
// way left when the folder does not let this user replace the file. Readers may see the file
// empty or half-written meanwhile. Only a regular file is written: anything else at the name is
// refused without waiting and without writing ("<path> is a named pipe, not a regular file",
// "... a symbolic link, ..."). mode as for replaceFileContent.
Result<> overwriteFileContent(
    const QString& path, const QByteArray& content, std::optional<mode_t> mode = std::nullopt);
