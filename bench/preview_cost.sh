#!/usr/bin/env bash
# What the animated lighting preview costs qv742-core, against bench_preview_minimal: a plain Qt
# 6 program that repaints the same lights over the same product picture, at the same scale and
# the same frame rate, on the same private Xvfb display, measured in the same windows of time.
# Per page and effect, ROUNDS rounds of SECONDS seconds; per round and process: CPU time as a
# share of one core and wake-ups per second (voluntary context switches of all its threads, from
# /proc/PID/task/*/status); then the ratio ours / minimal. Goals: ratio at most 1.1, ours under
# 150 wake-ups/s. The machine's load average is printed with each round: the ratio holds under
# load because both programs share it, the absolute figures do not.
#
#   bench/preview_cost.sh [build-folder] [seconds] [rounds] [scenario...]
#
# Scenarios: mouse-spectrum mouse-breathing mouse-wave pad-wave headset-wave keyboard-wave
# mouse-pad-spectrum (ours only: mouse page shown with the pad plugged as well).
set -euo pipefail

build=${1:-build}
seconds=${2:-30}
rounds=${3:-3}
shift $(( $# > 3 ? 3 : $# ))
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(mouse-spectrum mouse-breathing mouse-wave pad-wave headset-wave keyboard-wave)
program="$build/qv742-core"
msg="$build/qv742-msg"
minimal="$build/bench/bench_preview_minimal"
skin="$(cd "$(dirname "$0")/.." && pwd)/data/skin"
[[ -x "$program" && -x "$msg" && -x "$minimal" ]] || { echo "build qv742-core, qv742-msg and bench_preview_minimal first"; exit 1; }
for tool in xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb x11-utils xdotool)"; exit 1; }
done
# The wired preview's frame period (tile timer 1000) and the layout width the window scales.
frame_ms=33
layout_width=1000

source "$(dirname "$0")/lib_display.sh"
bench_start_xvfb
work=$bench_work
ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() {
  local total=0 task
  for task in /proc/$1/task/*; do
    total=$(( total + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null || echo 0) ))
  done
  echo $total
}

# The page's picture, its size and its lights' rectangles, from the page's skin file.
page_of() {
  local xml="$skin/XML/DeviceXml/$1" panel
  panel=$(grep -o '<SelectPanel [^>]*bkimage="device/[^"]*"' "$xml" | head -1)
  picture=$(sed 's/.*bkimage="\([^"]*\)".*/\1/' <<<"$panel")
  width=$(sed 's/.* width="\([0-9]*\)".*/\1/' <<<"$panel")
  height=$(sed 's/.* height="\([0-9]*\)".*/\1/' <<<"$panel")
  glow=$(grep -o 'name="light_0"[^>]*lightimage="[^"]*"' "$xml" | sed 's/.*lightimage="\([^"]*\)".*/\1/')
  rects=$(grep -o 'name="light_[0-9]*" float="true" pos="[0-9,]*"' "$xml" | sed 's/.*pos="\([0-9,]*\)"/\1/' | paste -sd ';')
}

start_ours() {
  local products=$1
  # A fresh home per run (qv742-msg finds the program through the same runtime folder).
  bench_private_home "$work/$products"
  local window=""
  until [[ -n "$window" ]]; do
    # A program started while the last one still closes takes itself for a second instance
    # and ends: start it again.
    if [[ -z "${ours:-}" ]] || ! kill -0 "$ours" 2>/dev/null; then
      QV742_SIM=$products "$program" >/dev/null 2>&1 &
      ours=$!
      bench_track "$ours"
    fi
    sleep 0.2
    window=$(xdotool search --onlyvisible --name '^QV742-CORE$' 2>/dev/null | head -1 || true)
  done
  sleep 3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  scale=$(( WIDTH * 100 / layout_width ))
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Both processes over the same seconds; prints one line and adds to the sums.
round() {
  local label=$1 other=${2:-} c0 c1 w0 w1 m0=0 m1=0 v0=0 v1=0
  c0=$(cpu_ticks "$ours"); w0=$(wakeups "$ours")
  [[ -n "$other" ]] && { m0=$(cpu_ticks "$other"); v0=$(wakeups "$other"); }
  sleep "$seconds"
  c1=$(cpu_ticks "$ours"); w1=$(wakeups "$ours")
  [[ -n "$other" ]] && { m1=$(cpu_ticks "$other"); v1=$(wakeups "$other"); }
  awk -v l="$label" -v c=$(( c1 - c0 )) -v w=$(( w1 - w0 )) -v m=$(( m1 - m0 )) -v v=$(( v1 - v0 )) \
      -v hz="$ticks_per_second" -v s="$seconds" -v has="${other:+1}" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { ours = 100 * c / hz / s; mine = 100 * m / hz / s
             if (has) printf "%-22s ours %5.2f %% %6.1f wake-ups/s   minimal %5.2f %% %6.1f wake-ups/s   ratio %5.2f   (load %s)\n", l, ours, w / s, mine, v / s, (mine > 0 ? ours / mine : 0), load
             else printf "%-22s ours %5.2f %% %6.1f wake-ups/s   (load %s)\n", l, ours, w / s, load }'
}

run_scenario() {
  local name=$1 products page effect command=()
  case "$name" in
    mouse-spectrum)     products=mouse;    page=mousedevice.xml;    effect=spectrum;  command=(effect mouse:3:4) ;;
    mouse-breathing)    products=mouse;    page=mousedevice.xml;    effect=breathing; command=(effect mouse:1:4) ;;
    mouse-wave)         products=mouse;    page=mousedevice.xml;    effect=wave;      command=(effect mouse:2:4) ;;
    pad-wave)           products=pad;      page=mousepaddevice.xml; effect=wave;      command=(effect pad:0:4) ;;
    headset-wave)       products=headset;  page=hs6533device.xml;   effect=wave;      command=(ui "item light_combo_modeSelect 0") ;;
    keyboard-wave)      products=keyboard; page=keyboarddevice.xml; effect=wave;      command=(ui "item light_combo_modeSelect 1") ;;
    mouse-pad-spectrum) products=mouse,pad; page="";                effect="";        command=(effect mouse:3:4) ;;
    *) echo "unknown scenario $name"; return ;;
  esac
  start_ours "$products"
  "$msg" sim "${command[@]}" >/dev/null
  [[ "$products" == mouse,pad ]] && "$msg" sim effect pad:0:4 >/dev/null
  local mine=""
  if [[ -n "$page" ]]; then
    page_of "$page"
    "$minimal" "$skin/$picture" "$width" "$height" "$skin/$glow" "$effect" "$scale" "$frame_ms" "$rects" >/dev/null 2>&1 &
    mine=$!
    bench_track "$mine"
  fi
  sleep 3
  for r in $(seq "$rounds"); do round "$name $r/$rounds" "$mine"; done
  [[ -n "$mine" ]] && stop "$mine"
  stop "$ours"
  ours=""
}

echo "preview cost: ${seconds} s x ${rounds} rounds per scenario, frame ${frame_ms} ms, $(nproc) cores"
for scenario in "${scenarios[@]}"; do run_scenario "$scenario"; done
