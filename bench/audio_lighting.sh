#!/usr/bin/env bash
# Audio lighting under load. A private PulseAudio daemon (own runtime folder and home, a null
# sink as its only output) plays music-like input (pink noise) for the given seconds, while
# qv742-audiorecord records its monitor and qv742-core, on a private Xvfb display with the
# simulated keyboard, takes the records and drives the keyboard. Prints the CPU of each as a
# share of one core (goals: recorder < 1 %, program < 1.5 %), then runs bench_audio_latency
# against the same recorder: tone on the output to the keyboard's levels (goal < 50 ms).
#
#   bench/audio_lighting.sh [build-folder] [seconds]
set -euo pipefail

build=${1:-build}
seconds=${2:-60}
program="$build/qv742-core"
recorder="$build/qv742-audiorecord"
latency="$build/bench/bench_audio_latency"
msg="$build/qv742-msg"
for file in "$program" "$recorder" "$latency" "$msg"; do
  [[ -x "$file" ]] || { echo "build $file first (make build)"; exit 1; }
done
for tool in pulseaudio pacat pactl python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)"; exit 1; }
done

source "$(dirname "$0")/lib_display.sh"
work=$bench_work
bench_start_xvfb
bench_private_home
export HOME="$work/home" PULSE_SERVER="unix:$work/native" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME"

pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes --log-level=error \
  --load="module-native-protocol-unix socket=$work/native auth-anonymous=1" \
  --load="module-null-sink sink_name=bench" >/dev/null 2>&1 &
bench_track $!
until pactl get-default-sink >/dev/null 2>&1; do sleep 0.05; done

# Pink noise (Paul Kellet's filter), 48 kHz mono float, as long as the run.
python3 - "$work/pink.raw" "$(( seconds + 10 ))" <<'PY'
import random, struct, sys
path, seconds = sys.argv[1], int(sys.argv[2])
b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0
out = bytearray()
rand = random.Random(742).uniform
for _ in range(48000 * seconds):
    w = rand(-1.0, 1.0)
    b0 = 0.99886 * b0 + w * 0.0555179; b1 = 0.99332 * b1 + w * 0.0750759; b2 = 0.96900 * b2 + w * 0.1538520
    b3 = 0.86650 * b3 + w * 0.3104856; b4 = 0.55000 * b4 + w * 0.5329522; b5 = -0.7616 * b5 - w * 0.0168980
    out += struct.pack('<f', (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.06)
    b6 = w * 0.115926
open(path, 'wb').write(out)
PY

# The recorder first: the program finds it running at its first timer tick and starts it.
"$recorder" >/dev/null 2>&1 &
recorder_pid=$!
bench_track $recorder_pid
QV742_SIM=${QV742_SIM:-keyboard} "$program" >"$work/program.log" 2>&1 &
program_pid=$!
bench_track $program_pid
sleep 4
# With the keyboard page on this branch, its audio mode (29) switches audio lighting on too.
"$msg" sim ui "item light_combo_modeSelect 29" >/dev/null 2>&1 || true

pacat --playback --raw --format=float32le --rate=48000 --channels=1 "$work/pink.raw" &
player=$!
bench_track $player
sleep 2

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
kill -0 "$program_pid" 2>/dev/null || { echo "qv742-core ended:"; cat "$work/program.log"; exit 1; }
r0=$(ticks $recorder_pid); p0=$(ticks $program_pid)
sleep "$seconds"
r1=$(ticks $recorder_pid); p1=$(ticks $program_pid)
awk -v r=$(( r1 - r0 )) -v p=$(( p1 - p0 )) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "pink noise, %d s: qv742-audiorecord CPU %.3f %% of one core (goal < 1 %%)\n", s, 100 * r / hz / s
  printf "pink noise, %d s: qv742-core CPU       %.3f %% of one core (goal < 1.5 %%)\n", s, 100 * p / hz / s }'

kill "$player" "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
# The program told the recorder to quit at its end; start one for the latency probe.
sleep 0.5
"$recorder" >/dev/null 2>&1 &
bench_track $!
sleep 0.5
"$latency" 20
