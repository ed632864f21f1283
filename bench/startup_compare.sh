#!/usr/bin/env bash
# Start-up of qv742-core beside other device tools, each alone on one private Xvfb display:
# time from fork to the settled picture and resident memory 10 s after the fork. The settled
# picture comes from the X server's own reports of what was drawn (bench_screen_settle, the
# DAMAGE extension): the end of the last 10 ms in which more than SETTLE_PIXELS pixels were drawn
# (an animated preview's lights draw less), once nothing that large was drawn for SETTLE_MS.
# Nothing takes pictures while a program starts, so the figure costs the program nothing; a
# repaint that leaves the pixels as they were still counts. qv742-core runs without a device
# (QV742_SIM with nothing plugged) and with four simulated products; ckb-next and Solaar (Debian
# packages, for comparison only) run when installed, without their daemons or devices. Goals
# for qv742-core: settled < 150 ms without a device, < 200 ms with four products; RSS 10 s after
# start < 45 MB. The load average is printed with each figure.
#
#   bench/startup_compare.sh [build-folder] [rounds]
#   BENCH_SETTLE_TRACE=1 bench/startup_compare.sh ...   also each 10 ms slice's drawn pixels
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
program="$build/qv742-core"
settle="$build/bench/bench_screen_settle"
for file in "$program" "$settle"; do
  [[ -x "$file" ]] || { echo "build $file first (make build)"; exit 1; }
done
SETTLE_MS=${SETTLE_MS:-1000}
SETTLE_LIMIT_MS=${SETTLE_LIMIT_MS:-8000}
SETTLE_PIXELS=${SETTLE_PIXELS:-40000}

source "$(dirname "$0")/lib_display.sh"
bench_start_xvfb
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=disabled:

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
  local home="$bench_work/home.$RANDOM" start pid settled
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
  exec 4< <("$settle" "$SETTLE_MS" "$SETTLE_LIMIT_MS" "$SETTLE_PIXELS" "$@")
  read -r pid <&4
  bench_track $pid
  read -r settled <&4
  exec 4<&-
  local rest=$(( 10000 - ($(now_ms) - start) ))
  (( rest > 0 )) && sleep "$(awk -v ms=$rest 'BEGIN { print ms / 1000 }')"
  local rss
  rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/$pid/status 2>/dev/null || echo -)
  stop_process $pid
  # The window's going is drawing too: let the server finish it before the next start.
  sleep 0.5
  echo "$settled $rss"
}

report() {
  bench_rounds "%-28s round %d: settled after %5s ms, RSS 10 s after start %5s MB   (load %s)\n" "$@"
}

echo "start-up: $rounds rounds each, settled = under ${SETTLE_PIXELS} pixels drawn a 10 ms for ${SETTLE_MS} ms, $(nproc) cores"
report "qv742-core, no device" env -u QV742_SIM "$program"
report "qv742-core, four products" env QV742_SIM=mouse,keyboard,pad,headset "$program"
command -v ckb-next >/dev/null && report "ckb-next (no daemon)" as-user ckb-next
command -v solaar >/dev/null && report "solaar (no receiver)" as-user solaar --window=show
exit 0
