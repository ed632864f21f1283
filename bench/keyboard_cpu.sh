#!/usr/bin/env bash
# The keyboard's cost on the machine, under Xvfb with the simulated keyboard (QV742_SIM=keyboard):
#   1. CPU of the program with the keyboard page shown and an animated effect (goal < 3 % of a core);
#   2. CPU in a host-driven mode (30, the audio colour) with the window hidden to the tray, where only
#      the stream to the keyboard runs (goal < 1 %), and the light frames per second that reached
#      the simulated keyboard (its trace "sim keyboard: N light frames in M ms").
# Usage: bench/keyboard_cpu.sh [seconds per run, default 60] (from the repository root, after
# `make build`). Not a test: it prints figures.
set -euo pipefail

RUN_SECONDS=${1:-60}
BUILD=${BUILD:-build}
ANIMATED_MODE=${ANIMATED_MODE:-1}   # column wave
HOST_MODE=${HOST_MODE:-30}          # audio colour, streamed by the host

source "$(dirname "$0")/lib_display.sh"
work=$bench_work
bench_start_xvfb 1280x800x24
bench_private_home

QV742_SIM=keyboard QV742_DEBUG=1 "$BUILD/qv742-core" 2>"$work/app.log" >/dev/null &
app=$!
bench_track $app
sleep 5
ui() { "$BUILD/qv742-msg" sim ui "$1" || true; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
# CPU percent of one core over RUN_SECONDS.
measure() {
    local before after
    before=$(cpu_ticks)
    sleep "$RUN_SECONDS"
    after=$(cpu_ticks)
    awk -v d=$((after - before)) -v t="$ticks" -v s="$RUN_SECONDS" 'BEGIN { printf "%.2f", 100 * d / t / s }'
}

ui "item light_combo_modeSelect $ANIMATED_MODE" >/dev/null
sleep 2
shown=$(measure)

ui "item light_combo_modeSelect $HOST_MODE" >/dev/null
sleep 1
ui "click closebtn" >/dev/null
sleep 2
start_line=$(wc -l <"$work/app.log")
hidden=$(measure)
tail -n +"$((start_line + 1))" "$work/app.log" >"$work/hidden.log"
fps=$( (grep -o 'sim keyboard: [0-9]* light frames in [0-9]* ms' "$work/hidden.log" || true) | awk '{f += $3; ms += $7} END { if (ms > 0) printf "%.1f", 1000 * f / ms; else print "0" }')

echo "keyboard page shown, effect $ANIMATED_MODE, ${RUN_SECONDS} s: ${shown} % of one core (goal < 3 %)"
echo "host-driven mode $HOST_MODE, window hidden, ${RUN_SECONDS} s: ${hidden} % of one core (goal < 1 %)"
echo "light frames reaching the simulated keyboard while hidden: ${fps} per second"
