#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// The wake helper's data folder is writable by every user, so no file in it is opened by a path
// that the kernel resolves through a symbolic link: the folder itself is opened with O_NOFOLLOW
// and the file relative to it (openat), again with O_NOFOLLOW. Another user can therefore never
// redirect a read or a write of the host or of the root daemon to a file of their choice.

// An owned file descriptor; -1 when empty.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Opens a folder for openat() without following a symbolic link at its last component, and
// without waiting on a FIFO put in its place.
// On failure the descriptor is empty and errno is set.
UniqueFd openFolderNoFollow(const QString& folder);

// Why openFolderNoFollow() failed, given its errno: "is a symbolic link" or the system's text.
QString folderOpenError(const QString& folder, int error);

// The operating system's text for an errno value.
QString errnoText(int error);
