#!/usr/bin/env bash
# Start-up of qv742-core beside other device tools, each alone on one private Xvfb display:
# time from fork to the settled picture (the window's picture as it stays: polled with xwd until
# no more than SETTLE_PIXELS pixels, an animated preview's lights, change for SETTLE_MS) and
# resident memory 10 s after the fork. The polling itself takes tens of milliseconds a picture
# on a loaded machine: compare the programs with each other more than with the goals. qv742-core runs
# without a device (QV742_SIM with nothing plugged) and with four simulated products; ckb-next
# and Solaar (Debian packages, for comparison only) run when installed, without their daemons
# or devices. Goals for qv742-core: settled < 150 ms without a device, < 200 ms with four
# products; RSS 10 s after start < 45 MB. The load average is printed with each figure.
#
#   bench/startup_compare.sh [build-folder] [rounds]
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
program="$build/qv742-core"
[[ -x "$program" ]] || { echo "build $program first (make build)"; exit 1; }
for tool in xwd xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)"; exit 1; }
done
SETTLE_MS=${SETTLE_MS:-1000}
SETTLE_LIMIT_MS=${SETTLE_LIMIT_MS:-8000}
SETTLE_PIXELS=${SETTLE_PIXELS:-20000}

source "$(dirname "$0")/lib_display.sh"
bench_start_xvfb
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=disabled:

# True when the second picture differs from the first by more than a light preview's glows
# (an animated page never stands still): more than SETTLE_PIXELS pixels.
moved() {
  cmp -s "$1" "$2" && return 1
  [[ -s "$1" ]] || return 0
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1 || true)
  [[ "$differing" =~ ^[0-9.e+]+$ ]] || return 0
  awk -v d="$differing" -v limit="$SETTLE_PIXELS" 'BEGIN { exit !(d > limit) }'
}

# ckb-next does not end on SIGTERM.
stop_process() {
  local _
  kill "$1" 2>/dev/null || true
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Runs "$@" with a fresh home; prints "settled_ms rss_mb".
measure() {
  local home="$bench_work/home.$RANDOM" start window="" changed now pid
  bench_private_home "$home"
  export HOME="$home"
  if [[ "$1" == as-user ]]; then
    shift
    # ckb-next refuses to run as root: the tools of others run as nobody when the bench is root.
    if (( EUID == 0 )); then
      chmod 711 "$bench_work"
      chown -R nobody "$home"
      set -- setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    fi
  fi
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  bench_track $pid
  # The first viewable top-level window of the process.
  until [[ -n "$window" ]]; do
    (( $(now_ms) - start > 20000 )) && { echo "- -"; kill $pid 2>/dev/null || true; return 0; }
    window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1 || true)
  done
  changed=$(now_ms)
  : >"$bench_work/last.xwd"
  while (( $(now_ms) - start < SETTLE_LIMIT_MS )); do
    xwd -id "$window" -silent >"$bench_work/shot.xwd" 2>/dev/null || true
    now=$(now_ms)
    if moved "$bench_work/last.xwd" "$bench_work/shot.xwd"; then
      mv "$bench_work/shot.xwd" "$bench_work/last.xwd"
      changed=$now
    elif (( now - changed >= SETTLE_MS )); then
      break
    fi
  done
  local rest=$(( 10000 - ($(now_ms) - start) ))
  (( rest > 0 )) && sleep "$(awk -v ms=$rest 'BEGIN { print ms / 1000 }')"
  local rss
  rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/$pid/status 2>/dev/null || echo -)
  stop_process $pid
  echo "$(( changed - start )) $rss"
}

report() {
  bench_rounds "%-28s round %d: settled after %5s ms, RSS 10 s after start %5s MB   (load %s)\n" "$@"
}

echo "start-up: $rounds rounds each, settled = unchanged for ${SETTLE_MS} ms, $(nproc) cores"
report "qv742-core, no device" env -u QV742_SIM "$program"
report "qv742-core, four products" env QV742_SIM=mouse,keyboard,pad,headset "$program"
command -v ckb-next >/dev/null && report "ckb-next (no daemon)" as-user ckb-next
command -v solaar >/dev/null && report "solaar (no receiver)" as-user solaar --window=show
exit 0
