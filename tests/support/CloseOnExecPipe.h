#pragma once

#include <fcntl.h>
#include <unistd.h>

// A pipe whose two ends are closed in started programs unless handed over on purpose. pipe2() would
// do it in one call, but only Linux declares it; the tests build on macOS too.
inline bool makeCloseOnExecPipe(int ends[2])
{
    if (::pipe(ends) != 0)
        return false;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}
