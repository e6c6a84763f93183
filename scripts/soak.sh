#!/usr/bin/env bash
# Soak: runs Flowdeck offscreen against kfr22-sim for a while, with faults on
# the line (a bad LRC every 100th reply, noise, split replies, an unplug and
# replug every few minutes), and prints one summary at the end: polls and
# records, whether every log file holds whole records, RSS and open file
# descriptors at start, after warm-up and at the end, CPU, and how long each
# reconnect took after the device came back. Not part of the test command.
#
#   scripts/soak.sh [--minutes N] [--compressed-day] [--poll-ms N]
#                   [--unplug-every SECONDS] [--keep]
#
#   --minutes N          run for N minutes (default 10) at the real 200 ms poll
#   --compressed-day     a day's polls (432,000) at a 2 ms poll, with the
#                        simulator answering at full speed; with --minutes,
#                        polls at that pace for that long instead
#   --poll-ms N          poll period for a compressed run (default 2)
#   --unplug-every S     seconds between unplugs (default 180; 0 for none)
#   --keep               keep the temporary data folder afterwards
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=10
minutes_given=0
compressed=0
poll_ms=2
unplug_every=180
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) minutes="$2"; minutes_given=1; shift 2 ;;
        --compressed-day) compressed=1; shift ;;
        --poll-ms) poll_ms="$2"; shift 2 ;;
        --unplug-every) unplug_every="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

# An optimised build without sanitizers, so memory and CPU figures mean
# what they say.
cmake -S . -B build-soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLOWDECK_TESTS=OFF -DFLOWDECK_BENCH=OFF >/dev/null
cmake --build build-soak -j "$(nproc)" --target flowdeck kfr22-sim >/dev/null

root=$(mktemp -d /tmp/flowdeck-soak.XXXXXX)
export FLOWDECK_ROOT="$root"
export QT_QPA_PLATFORM=offscreen
data="$root/NVLLiquidValve"
mkdir -p "$data/ports"

polls_wanted=0
if [ "$compressed" = 1 ]; then
    polls_wanted=432000
    export FLOWDECK_TEST_POLL_MS="$poll_ms"
    # The run ends when the day's polls are in, or after an hour at most.
    seconds=3600
    if [ "$minutes_given" = 1 ]; then
        polls_wanted=0
        seconds=$((minutes * 60))
    fi
    split_ms=1
else
    seconds=$((minutes * 60))
    split_ms=20
fi

sim_args=(--link "$data/ports/COM2" --fast --bad-lrc-every 100 --noise --split-reply "$split_ms")
if [ "$unplug_every" -gt 0 ]; then
    sim_args+=(--unplug-every "$unplug_every" --unplug-for 3)
fi
build-soak/sim/kfr22-sim "${sim_args[@]}" >"$root/sim.out" 2>"$root/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [ -e "$data/ports/COM2" ] && break; sleep 0.1; done

build-soak/app/flowdeck >"$root/flowdeck.out" 2>"$root/flowdeck.err" &
app_pid=$!

sample() {  # rss_kb fds cpu_ticks
    local rss fds ticks
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status")
    fds=$(ls "/proc/$app_pid/fd" | wc -l)
    ticks=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    echo "$rss $fds $ticks"
}

records() {  # whole records in every log file so far
    find "$data" -maxdepth 1 -name 'SN*.log' -printf '%s\n' | awk '{n += int($1 / 44)} END {print n + 0}'
}

started=$(date +%s.%N)
sleep 5
start_sample=$(sample)
warmup_seconds=$((seconds / 10 < 60 ? (seconds / 10 < 10 ? 10 : seconds / 10) : 60))
warmup_sample=""
curve="$root/rss.txt"
: >"$curve"
while :; do
    sleep 5
    kill -0 "$app_pid" 2>/dev/null || { echo "soak.sh: flowdeck ended early" >&2; break; }
    now=$(date +%s.%N)
    elapsed=$(awk -v a="$started" -v b="$now" 'BEGIN {print int(b - a)}')
    s=$(sample)
    echo "$elapsed $s $(records)" >>"$curve"
    if [ -z "$warmup_sample" ] && [ "$elapsed" -ge "$warmup_seconds" ]; then
        warmup_sample="$s"
    fi
    if [ "$polls_wanted" -gt 0 ] && [ "$(records)" -ge "$polls_wanted" ]; then
        break
    fi
    [ "$elapsed" -ge "$seconds" ] && break
done
end_sample=$(sample)
ended=$(date +%s.%N)
kill -TERM "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
kill -TERM "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true

python3 - "$root" "$started" "$ended" "$start_sample" "${warmup_sample:-$end_sample}" \
    "$end_sample" "$(getconf CLK_TCK)" <<'PY'
import glob, os, re, sys
root, started, ended = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
start, warm, end = ([int(x) for x in s.split()] for s in sys.argv[4:7])
tck = int(sys.argv[7])
data = os.path.join(root, "NVLLiquidValve")
sim_err = open(os.path.join(root, "sim.err")).read()
app_err = open(os.path.join(root, "flowdeck.err")).read()
polls = re.findall(r"requests answered or refused: (\d+)", sim_err)
files = glob.glob(os.path.join(data, "SN*.log"))
sizes = [os.path.getsize(f) for f in files]
records = sum(s // 44 for s in sizes)
whole = all(s % 44 == 0 for s in sizes)
plugs = [float(t) for t in re.findall(r"plugged the line back in: .* at ([0-9.]+)", sim_err)]
lives = [float(t) for t in re.findall(r"live again on .* at ([0-9.]+)", app_err)]
reconnects = []
for p in plugs:
    after = [l for l in lives if l >= p]
    reconnects.append(min(after) - p if after else None)
wall = ended - started
cpu = (end[2] - start[2]) / tck
print("== soak summary")
print(f"run time             {wall / 60:.1f} min")
print(f"polls answered       {polls[-1] if polls else 'unknown'}")
print(f"records logged       {records} in {len(files)} file(s)")
print(f"whole records        {'yes' if whole else 'NO: a file holds a cut-off record'}")
print(f"RSS kB               start {start[0]}, after warm-up {warm[0]}, end {end[0]}"
      f" (growth after warm-up {100.0 * (end[0] - warm[0]) / max(warm[0], 1):+.1f} %)")
curve = [[int(x) for x in line.split()] for line in open(os.path.join(root, "rss.txt")) if line.strip()]
at5 = next((row for row in curve if row[0] >= 300), None)
if at5 is not None:
    print(f"RSS after 5 min      {at5[1]} kB; growth from there to the end {(end[0] - at5[1]) / 1024:+.2f} MB")
print(f"open fds             start {start[1]}, after warm-up {warm[1]}, end {end[1]}")
print(f"CPU                  {cpu:.1f} s over {wall:.0f} s ({100.0 * cpu / max(wall, 1):.2f} % of a core)")
shown = ", ".join("never" if r is None else f"{r:.2f} s" for r in reconnects) or "none"
print(f"reconnects           {len(reconnects)}: {shown}")
worst = max((r for r in reconnects if r is not None), default=0.0)
ok = whole and end[1] <= warm[1] and all(r is not None and r <= 5 for r in reconnects)
ok = ok and (end[0] - warm[0]) <= 0.10 * warm[0]
print(f"targets              {'met' if ok else 'NOT met'} (RSS growth < 10 %, fds flat, reconnect <= 5 s; worst {worst:.2f} s)")
print("RSS curve            /tmp/flowdeck-soak-rss.txt (seconds rss_kB fds cpu_ticks records)")
PY

cp "$root/rss.txt" /tmp/flowdeck-soak-rss.txt 2>/dev/null || true
if [ "$keep" = 0 ]; then
    rm -rf "$root"
else
    echo "data folder kept: $root"
fi
