#!/usr/bin/env bash
# What `lerchruf` costs at rest, side by side with a bare Qt Widgets window showing the time with a
# blinking colon (`bare_qt_clock`, built in bench/ui). Both run under the same X server, one after the other, each run
# as a new user (a fresh, empty XDG_CONFIG_HOME), and the script prints the median of the runs:
#   - CPU at rest: % of one core over the rest period (default 60 s), starting after the settle time (10 s)
#   - resident memory (VmRSS), proportional memory (Pss of /proc/PID/smaps_rollup) and anonymous memory
#     (Anonymous there: heap, stacks, images) at the settle time. Pss splits each library page among the
#     processes mapping it, so it moves with whatever else runs on the machine (a library page no other
#     process maps counts in full); the anonymous figure is the program's own and does not.
#   - threads at the settle time (/proc/PID/status Threads)
#   - start to window shown: launch to the X server's first map of a window of the process
#     (`window_shown`, built in bench/ui, watches the root window's structure events)
# and, for lerchruf alone, CPU over the rest period while an alarm rings (overlay and synthesis), with
# alarms for this minute and the next stored in its settings file before it starts, the threads while
# it rings, and the threads a minute after the ring is stopped with Escape (needs xdotool).
#
# Usage: bench/ui/startup_footprint.sh [options] [path/to/lerchruf]
#   --bare PATH      the bare window (default: <build>/bench/ui/bare_qt_clock next to lerchruf's build)
#   --watch PATH     the map watcher (default: <build>/bench/ui/window_shown)
#   --runs N         runs per program (default 3)
#   --settle S       seconds from start to the memory figures and the start of the CPU period (default 10)
#   --rest S         seconds of the CPU periods (default 60; e.g. 10 for a quick try)
#   --no-ring        skip the ringing figure
# lerchruf defaults to build/release/shell/lerchruf. Runs inside `xvfb-run -a` by itself when no DISPLAY
# is set; no window manager runs, so neither program waits for one. When pulseaudio is installed, a
# private sound server with a null sink (scripts/test-audio-server.sh) runs for both programs, as a
# desktop's would; the ringing figure needs it.
# CPU is the time the kernel accounts to all the process's threads (/proc/PID/task/*/schedstat, in ns),
# so a tenth of a percent is not lost to the 10 ms ticks of /proc/PID/stat.
set -euo pipefail

script_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$script_dir/../.." && pwd)

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi

lerchruf=build/release/shell/lerchruf
bare=""
watch=""
runs=3
settle=10
rest=60
ring=1
while [ $# -gt 0 ]; do
    case $1 in
    --bare) bare=$2; shift 2 ;;
    --watch) watch=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --rest) rest=$2; shift 2 ;;
    --no-ring) ring=0; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) lerchruf=$1; shift ;;
    esac
done
build_dir=$(cd "$(dirname "$lerchruf")/.." && pwd)
bare=${bare:-$build_dir/bench/ui/bare_qt_clock}
watch=${watch:-$build_dir/bench/ui/window_shown}
for program in "$lerchruf" "$bare" "$watch"; do
    [ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
done

work=$(mktemp -d)
pid=""
audio_server=0
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ "$audio_server" = 1 ]; then pactl exit >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

if command -v pulseaudio >/dev/null; then
    # shellcheck source=scripts/test-audio-server.sh
    source "$source_dir/scripts/test-audio-server.sh"
    start_test_audio_server >/dev/null
    pactl info >/dev/null 2>&1 && audio_server=1
fi

# CPU time of all live threads of $pid in ns, one "tid ns" line each.
thread_times() {
    local task
    for task in /proc/"$pid"/task/*; do
        [ -r "$task/schedstat" ] && echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat")"
    done 2>/dev/null || true
}

# % of one core used by $pid over $1 seconds. Threads that end within the period lose their part;
# the figure is then a lower bound and the number of such threads goes to standard error.
cpu_percent_over() {
    local seconds=$1 before after
    before=$(thread_times)
    sleep "$seconds"
    after=$(thread_times)
    awk -v s="$seconds" -v label="$current" '
        FNR == NR { start[$1] = $2; next }
        { used += $2 - ($1 in start ? start[$1] : 0); seen[$1] = 1 }
        END {
            for (t in start) if (!(t in seen)) gone++
            if (gone) printf "%s: %d thread(s) ended during the CPU period\n", label, gone > "/dev/stderr"
            printf "%.3f\n", 100 * used / 1e9 / s
        }' <(echo "$before") <(echo "$after")
}

# Starts "$@" through the map watcher with a fresh settings folder ($config) and sets $pid and
# $shown_ms. $start_ns is the moment just before the launch.
launch() {
    local out=$work/watch.out line
    : >"$out"
    start_ns=$(date +%s%N)
    XDG_CONFIG_HOME=$config "$watch" 10000 "$@" >"$out" 2>>"$work/console.log" &
    local watcher=$!
    pid=""
    for _ in $(seq 1 500); do
        line=$(grep -m1 '^pid ' "$out" || true)
        [ -n "$line" ] && { pid=${line#pid }; break; }
        sleep 0.01
    done
    wait "$watcher" || true
    shown_ms=$(awk '/^shown_ms / {print $2}' "$out")
    [ -n "$pid" ] || { echo "could not start $*" >&2; exit 1; }
}

sleep_until_settled() {
    local left_ms=$((settle * 1000 - ($(date +%s%N) - start_ns) / 1000000))
    [ "$left_ms" -gt 0 ] && sleep "$(awk -v ms="$left_ms" 'BEGIN {print ms / 1000}')"
    return 0
}

# Ends $pid and waits until it is gone (or a zombie: a launched program is not this shell's child).
stop() {
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 200); do
        [ -r "/proc/$pid/stat" ] || break
        [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
        sleep 0.05
    done
    pid=""
}

# One run of a program at rest; appends "shown rss_kb pss_kb threads cpu anonymous_kb" to $work/<name>.runs.
measure_rest() {
    local name=$1
    shift
    current=$name
    config=$(mktemp -d -p "$work")
    launch "$@"
    sleep_until_settled
    local rss pss anonymous threads cpu
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
    anonymous=$(awk '/^Anonymous:/ {print $2}' "/proc/$pid/smaps_rollup")
    cpu=$(cpu_percent_over "$rest")
    stop
    echo "${shown_ms:-nan} $rss $pss $threads $cpu $anonymous" >>"$work/$name.runs"
    echo "  $name run: shown ${shown_ms:-not seen} ms, RSS $rss kB, PSS $pss kB, anonymous $anonymous kB," \
        "$threads threads, CPU $cpu %" >&2
}

# One run of lerchruf ringing; appends the CPU figure to $work/ringing.runs.
measure_ringing() {
    current=ringing
    config=$(mktemp -d -p "$work")
    mkdir -p "$config/feinkram"
    # Alarms for this minute and the next, every day: whichever minute the first tick falls into rings.
    local alarms="" minute
    for minute in "$(date +%H:%M)" "$(date -d '+1 min' +%H:%M)"; do
        alarms+="${alarms:+,}{\\\"id\\\":\\\"bench-$minute\\\",\\\"time\\\":\\\"$minute\\\",\\\"label\\\":\\\"Bench\\\",\\\"enabled\\\":true,"
        alarms+="\\\"repeatType\\\":\\\"weekly\\\",\\\"days\\\":[\\\"so\\\",\\\"mo\\\",\\\"di\\\",\\\"mi\\\",\\\"do\\\",\\\"fr\\\",\\\"sa\\\"],"
        alarms+="\\\"sound\\\":\\\"gentle-rise\\\",\\\"snooze\\\":{\\\"enabled\\\":true,\\\"duration\\\":9}}"
    done
    printf '[General]\nrezede-rur-rezede-rur-alarms="[%s]"\n' "$alarms" >"$config/feinkram/Lerchruf.conf"
    local log=$work/ringing.log
    : >"$log"
    current=ringing
    start_ns=$(date +%s%N)
    XDG_CONFIG_HOME=$config QT_LOGGING_RULES="lerchruf.engine.info=true" "$lerchruf" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 1000); do
        grep -q "Triggering alarm" "$log" && break
        sleep 0.1
    done
    if ! grep -q "Triggering alarm" "$log"; then
        echo "  ringing run: the alarm did not ring; console:" >&2
        cat "$log" >&2
        stop
        return
    fi
    sleep 2 # past the overlay's entrance
    local cpu during after="nan"
    cpu=$(cpu_percent_over "$rest")
    during=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
    # Stop with Escape, as a person would, then the threads a minute later: whatever the sound
    # needed should be gone by then. The other stored alarm may still ring within that minute: it
    # is stopped too, and the minute starts again.
    local window
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
    if [ -n "$window" ] && xdotool windowfocus --sync "$window" key Escape 2>/dev/null; then
        local rung quiet=0
        rung=$(grep -c "Triggering alarm" "$log")
        while [ "$quiet" -lt 60 ]; do
            sleep 1
            quiet=$((quiet + 1))
            if [ "$(grep -c "Triggering alarm" "$log")" -gt "$rung" ]; then
                rung=$(grep -c "Triggering alarm" "$log")
                sleep 1
                xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
                quiet=0
            fi
        done
        after=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
    else
        echo "  ringing run: could not press Escape (xdotool); no threads after the ring" >&2
    fi
    stop
    echo "$cpu $during $after" >>"$work/ringing.runs"
    echo "  ringing run: CPU $cpu %, $during threads while ringing, $after threads 60 s after Stop" >&2
}

echo "Measuring $runs run(s) each, settle ${settle} s, CPU over ${rest} s (load now: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
for _ in $(seq 1 "$runs"); do
    measure_rest lerchruf "$lerchruf"
    measure_rest bare "$bare"
done
if [ "$ring" = 1 ]; then
    if [ "$audio_server" = 1 ]; then
        for _ in $(seq 1 "$runs"); do measure_ringing; done
    else
        echo "no sound server (pulseaudio): the ringing figure is left out" >&2
    fi
fi

# Median of column $2 of file $1 ("nan" when no run gave a figure).
median() {
    awk -v c="$2" '$c != "nan" && $c != "" {print $c}' "$1" 2>/dev/null | sort -g |
        awk '{v[NR] = $1} END {if (!NR) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

row() { # label, column, scale divisor, format, goal
    local l b
    l=$(median "$work/lerchruf.runs" "$2")
    b=$(median "$work/bare.runs" "$2")
    awk -v label="$1" -v l="$l" -v b="$b" -v d="$3" -v f="$4" -v goal="$5" 'BEGIN {
        ratio = (l != "nan" && b != "nan" && b > 0) ? sprintf("%.2f×", l / b) : ""
        ls = l == "nan" ? "n/a" : sprintf(f, l / d); bs = b == "nan" ? "n/a" : sprintf(f, b / d)
        printf "| %s | %s | %s | %s | %s |\n", label, ls, bs, ratio, goal
    }'
}

echo
echo "Median of $runs run(s) under Xvfb (no window manager), memory at ${settle} s, CPU over the next ${rest} s;"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) core(s)."
echo
echo "| figure | Lerchruf | bare Qt | ratio | goal |"
echo "|---|---|---|---|---|"
row "CPU at rest, % of one core" 5 1 "%.3f" "≤ 1.0×"
row "resident memory (RSS), MB" 2 1024 "%.1f" "≤ 1.25×"
row "proportional memory (PSS), MB" 3 1024 "%.1f" "≤ 1.5×"
row "anonymous memory, MB" 6 1024 "%.1f" ""
row "threads at rest" 4 1 "%d" "≤ 4"
row "start to window shown, ms" 1 1 "%.0f" "≤ 1.4×"
if [ -s "$work/ringing.runs" ]; then
    printf '| CPU while ringing, %% of one core | %s | | | ≤ 5 |\n' "$(median "$work/ringing.runs" 1)"
    printf '| threads while ringing | %s | | | |\n' "$(median "$work/ringing.runs" 2)"
    printf '| threads 60 s after Stop | %s | | | ≤ 3 |\n' "$(median "$work/ringing.runs" 3)"
fi
