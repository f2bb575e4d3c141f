#!/usr/bin/env bash
# Starts the real `lerchruf` under Xvfb and prints:
#   - time from start to the first frame on screen (goal < 300 ms)
#   - resident memory after 10 s (goal < 45 MB)
#   - CPU time over 60 s at rest (goal < 0.3 % of one core)
# Usage: bench/ui/startup_footprint.sh [path/to/lerchruf] [rest seconds, default 60]
# Runs inside `xvfb-run -a` by itself when no DISPLAY is set. Uses a throw-away settings folder.
# The first frame is timed by the program itself (an info line of lerchruf.startup.timing, a category
# that is off unless turned on, stamped with the wall-clock time), so polling the screen costs nothing.
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

binary=${1:-build/release/shell/lerchruf}
rest_seconds=${2:-60}
config=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$config"' EXIT

ticks=$(getconf CLK_TCK)
log=$config/console.log
# The shell writes "First frame painted" when its timing category is on; the message pattern stamps it with the
# wall-clock time, compared with the moment just before the launch.
start_ns=$(date +%s%N)
XDG_CONFIG_HOME=$config QT_LOGGING_RULES="lerchruf.startup.timing.info=true" \
    QT_MESSAGE_PATTERN="%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}" "$binary" >"$log" 2>&1 &
pid=$!

first_frame_ms=""
for _ in $(seq 1 1000); do
    if line=$(grep -m1 "First frame painted" "$log"); then
        painted_ns=$(date -d "$(cut -d' ' -f1-2 <<<"$line")" +%s%N)
        first_frame_ms=$(( (painted_ns - start_ns) / 1000000 ))
        break
    fi
    sleep 0.01
done

sleep 10
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep "$rest_seconds"
after=$(cpu_ticks)

cpu_percent=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$rest_seconds" 'BEGIN {printf "%.3f", 100 * t / hz / s}')
echo "first frame after start: ${first_frame_ms:-not seen} ms (goal < 300)"
echo "resident memory after 10 s: $((rss_kb / 1024)).$(( (rss_kb % 1024) * 10 / 1024 )) MB (goal < 45)"
echo "CPU at rest over ${rest_seconds} s: ${cpu_percent} % of one core (goal < 0.3)"
