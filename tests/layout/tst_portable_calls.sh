#!/usr/bin/env bash
# The tree is built on macOS first and on Linux: a name that only Linux's headers declare does not
# compile on a Mac. This check lists every use of such a name (a flag, a call, a header, a field)
# in the C++ sources, tests and benchmarks that is not inside a Linux branch (Q_OS_LINUX, or the
# other side of Q_OS_MACOS, since these are the two systems the tree is built on) or a branch on
# that very name ("#ifdef MSG_NOSIGNAL"). Files that CMake builds on Linux only are left out.
#
# Usage: tst_portable_calls.sh <source root>
set -euo pipefail
cd "$1"

# Files that the build compiles on Linux only.
linux_only_files=(helper/TimerfdWaker.cpp helper/TimerfdWaker.h)

# Names that only Linux (glibc and the kernel's headers) declares, as whole words.
linux_only_names=(
    SOCK_CLOEXEC SOCK_NONBLOCK MSG_NOSIGNAL O_PATH O_TMPFILE O_NOATIME AT_EMPTY_PATH
    pipe2 accept4 dup3 mkostemp memfd_create renameat2 fallocate ppoll getresuid setresuid
    timerfd_create timerfd_settime timerfd_gettime TFD_CLOEXEC TFD_NONBLOCK TFD_TIMER_ABSTIME
    epoll_create1 epoll_ctl epoll_wait inotify_init1 inotify_add_watch eventfd prctl
    CLOCK_BOOTTIME CLOCK_REALTIME_ALARM CLOCK_BOOTTIME_ALARM SIGRTMIN pthread_getattr_np
    st_atim st_mtim st_ctim program_invocation_name get_current_dir_name canonicalize_file_name
    setfsuid setfsgid unshare CLONE_NEWNS MS_BIND MS_REMOUNT MS_PRIVATE MS_REC umount2 MNT_DETACH
)
# Headers that macOS does not have.
linux_only_headers='sys/timerfd\.h|sys/epoll\.h|sys/inotify\.h|sys/eventfd\.h|sys/prctl\.h|sys/sysinfo\.h|sys/sysmacros\.h|sys/fsuid\.h|malloc\.h|linux/[a-z_/]+\.h|features\.h|mntent\.h'

names_pattern=$(
    IFS='|'
    echo "${linux_only_names[*]}"
)

mapfile -d '' files < <(find base schedule core sound i18n ui host helper shell tests bench fuzz \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print0 2>/dev/null | sort -z)

checked=()
for file in "${files[@]}"; do
    for linux_file in "${linux_only_files[@]}"; do
        [ "$file" = "$linux_file" ] && continue 2
    done
    checked+=("$file")
done

report=$(
    awk -v names="^($names_pattern)$" -v headers="^($linux_only_headers)$" '
        # One entry per open #if: "linux" where the build is for Linux, "name:X" where X is
        # defined, "not-linux" in #ifndef Q_OS_LINUX, "other" otherwise. A use is fine when any
        # open branch is "linux" or names the use.
        FNR == 1 { depth = 0; file = FILENAME }
        function guarded(name,   i) {
            for (i = 1; i <= depth; ++i)
                if (stack[i] == "linux" || stack[i] == "name:" name)
                    return 1
            return 0
        }
        function flip(entry) {
            if (entry == "not-linux" || entry == "name:Q_OS_MACOS") return "linux"
            return "other"
        }
        /^[[:space:]]*#[[:space:]]*(ifdef|if)[[:space:]]/ {
            condition = $0
            sub(/^[[:space:]]*#[[:space:]]*(ifdef|if)[[:space:]]+/, "", condition)
            sub(/[[:space:]]*(\/\/.*)?$/, "", condition)
            gsub(/defined[[:space:]]*\(|\)/, "", condition)
            sub(/^defined[[:space:]]+/, "", condition)
            if (condition == "Q_OS_LINUX") entry = "linux"
            else if (condition ~ /^[A-Za-z_][A-Za-z0-9_]*$/) entry = "name:" condition
            else entry = "other"
            stack[++depth] = entry
            next
        }
        /^[[:space:]]*#[[:space:]]*ifndef[[:space:]]/ {
            name = $0
            sub(/^[[:space:]]*#[[:space:]]*ifndef[[:space:]]+/, "", name)
            sub(/[^A-Za-z0-9_].*$/, "", name)
            stack[++depth] = name == "Q_OS_LINUX" ? "not-linux" : name == "Q_OS_MACOS" ? "linux" : "other"
            next
        }
        /^[[:space:]]*#[[:space:]]*else/ { if (depth > 0) stack[depth] = flip(stack[depth]); next }
        /^[[:space:]]*#[[:space:]]*elif/ { if (depth > 0) stack[depth] = "other"; next }
        /^[[:space:]]*#[[:space:]]*endif/ { if (depth > 0) --depth; next }
        {
            line = $0
            if (line ~ /^[[:space:]]*#[[:space:]]*include/) {
                header = line
                sub(/^[^<"]*[<"]/, "", header)
                sub(/[>"].*$/, "", header)
                if (header ~ headers && !guarded(header))
                    printf "%s:%d: #include <%s> (Linux only)\n", file, FNR, header
                next
            }
            sub(/\/\/.*$/, "", line) # comments and strings may name anything
            gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
            n = split(line, words, /[^A-Za-z0-9_]+/)
            for (i = 1; i <= n; ++i)
                if (words[i] ~ names && !guarded(words[i]))
                    printf "%s:%d: %s (Linux only)\n", file, FNR, words[i]
        }
    ' "${checked[@]}"
)

if [ -n "$report" ]; then
    echo "Linux-only names outside a Q_OS_LINUX branch (they do not compile on macOS):"
    echo "$report" | sed 's/^/  /'
    exit 1
fi
echo "PASS   : ${#files[@]} files use Linux-only names only in Q_OS_LINUX branches"
