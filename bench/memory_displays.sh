#!/usr/bin/env bash
# Resident memory of qv742-core 10 s after the fork on a private headless Sway and on a private
# Xvfb, without a device and with four simulated products, and whether a graphics driver (Mesa's
# EGL, its DRI driver, the LLVM it links) is mapped: every window paints in software, so none
# should be. Goal: RSS 10 s after start < 45 MB without a device. startup_compare.sh sets the
# same figure on Xvfb beside other device tools.
#
#   bench/memory_displays.sh [build-folder] [rounds]
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
program="$build/qv742-core"
[[ -x "$program" ]] || { echo "build $program first (make build)"; exit 1; }

source "$(dirname "$0")/lib_display.sh"
bench_start_xvfb
bench_start_sway
x_display=$DISPLAY wayland_display=$WAYLAND_DISPLAY
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export DBUS_SESSION_BUS_ADDRESS=disabled:

# Runs the program with "$@" as its environment's changes; prints "rss_mb driver_mappings".
measure() {
  local home="$bench_work/home.$RANDOM" pid rss drivers
  bench_private_home "$home"
  HOME="$home" env "$@" "$program" >/dev/null 2>&1 &
  pid=$!
  bench_track $pid
  sleep 10
  rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/$pid/status 2>/dev/null || echo -)
  drivers=$(grep -c -e libEGL_mesa -e _dri.so -e libLLVM /proc/$pid/maps 2>/dev/null || true)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  echo "$rss ${drivers:-0}"
}

report() {
  bench_rounds "%-34s round %d: RSS 10 s after start %6s MB, graphics driver mappings %3s   (load %s)\n" "$@"
}

echo "memory: $rounds rounds each, $(nproc) cores"
for sim in "" mouse,keyboard,pad,headset; do
  products=${sim:+four products}
  report "Sway, ${products:-no device}" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$wayland_display" QV742_SIM="$sim"
  report "Xvfb, ${products:-no device}" QT_QPA_PLATFORM=xcb DISPLAY="$x_display" QV742_SIM="$sim"
done
