#!/bin/bash
# In the `make test-kernel` guest (run-tests.sh e2e): the real program, with no simulated bus,
# under Xvfb, meets the simulated products that qv742-uhid puts on /dev/uhid as hidraw nodes of the
# real kernel: its tiles and qv742-ctl's answers come from the devices; a DPI change reaches the
# mouse's memory; unplug, replug, unlink and link behave as with real products.
set -u
build="$QV742_BUILD_DIR"
results="$QV742_RESULTS"
work=/tmp/e2e
mkdir -p "$work"/{runtime,config,state,data,home}
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" DISPLAY=:50
unset QV742_SIM QT_QPA_PLATFORM WAYLAND_DISPLAY
uhid_socket="$work/uhid.sock"
failures=0
checks=0

step() { echo "e2e: $*"; }
check() { # check DESCRIPTION COMMAND... : one result line per check
  checks=$((checks + 1))
  if "${@:2}"; then echo "e2e: ok   $1"; else echo "e2e: FAIL $1"; failures=$((failures + 1)); fi
}
uhid() { "$build/qv742-uhid" --send "$uhid_socket" "$@"; }
ctl() { "$build/qv742-ctl" --timeout 20000 "$@"; }
# Waits up to $1 seconds until the command after it succeeds.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}
listed() { ctl list 2>/dev/null | grep -q "^$1 "; }
not_listed() { ctl list >/dev/null 2>&1 && ! listed "$1"; }
memory_is() { [[ "$(uhid memory "$1" "$2" "$3" "$4")" == "ok $5" ]]; }
differs() { ! "$@"; }
dpi_is() { ctl get dpi 2>/dev/null | grep -q "^dpi $1 $2 "; }
screenshot() { import -display :50 -window root "$results/$1.png" 2>/dev/null || true; }

/lib/systemd/systemd-udevd --daemon --resolve-names=never && udevadm settle --timeout=30 || { step "udevd did not start"; exit 1; }

Xvfb :50 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
wait_for 60 xdpyinfo -display :50 || { step "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

"$build/qv742-uhid" --control "$uhid_socket" --plug mouse,receiver,pad,headset </dev/null >"$results/qv742-uhid.log" 2>&1 &
uhid_pid=$!
wait_for 60 uhid nodes || { step "qv742-uhid did not come up"; cat "$results/qv742-uhid.log"; exit 1; }
uhid nodes

start=$SECONDS
(cd "$work" && exec "$build/qv742-core") >"$results/program.log" 2>&1 &
program_pid=$!
check "the program's window shows" wait_for 180 xdotool search --onlyvisible --name '^QV742-CORE$'
check "the program answers qv742-ctl" wait_for 180 ctl list
check "the mouse is listed" wait_for 120 listed mouse
check "the pad is listed" wait_for 60 listed MousePad
check "the headset is listed" wait_for 60 listed HD
step "products found $((SECONDS - start)) s after the start:"
ctl list
lights_arrived() { [[ "$(uhid lights headset)" != "ok 0" ]]; }
check "the headset's light reports reach it through HIDIOCSOUTPUT" wait_for 60 lights_arrived
step "headset: $(uhid lights headset)"
sleep 3
screenshot tiles

# Stage 1 of the active profile (record 0) keeps its DPI index in bytes 16-17: (DPI - 50) / 50.
step "stage 1 in the mouse's memory before: $(uhid memory mouse profile 16 2)"
check "qv742-ctl set dpi 1 2400 answers" ctl set dpi 1 2400
check "the mouse's memory holds 2400 DPI for stage 1 (index 47)" wait_for 30 memory_is mouse profile 16 2 2f00
check "qv742-ctl set dpi 1 1600 answers" ctl set dpi 1 1600
check "the mouse's memory holds 1600 DPI for stage 1 again" wait_for 30 memory_is mouse profile 16 2 1f00
# Once more while the mouse moves (pointer reports on interface 0) and its command interface's
# other collection reports too: the answers still come through.
uhid motion mouse 400 2 >/dev/null &
motion_pid=$!
uhid noise mouse 400 2 >/dev/null &
noise_pid=$!
check "set dpi 1 2400 once more, the mouse moving" ctl set dpi 1 2400
wait "$motion_pid" "$noise_pid"
check "and reads back as 2400" wait_for 30 dpi_is 1 2400

check "unplugging the pad" uhid unplug pad
check "the pad is no longer listed" wait_for 60 not_listed MousePad
screenshot pad-unplugged
check "plugging the pad again" uhid plug pad
check "the pad plugged again is listed again" wait_for 60 listed MousePad

uhid unplug mouse
check "the mouse's cable out: the mouse stays on through its receiver" wait_for 60 listed mouse
ctl list
check "its DPI reads back through the receiver" wait_for 30 dpi_is 1 2400
uhid unlink mouse
check "unlinked: the mouse is gone from the list" wait_for 60 not_listed mouse
screenshot unlinked
uhid link mouse
check "linked again: the mouse is back" wait_for 60 listed mouse
check "with the same DPI as before" wait_for 30 dpi_is 1 2400
uhid plug mouse
ctl list
screenshot end

kill -TERM "$program_pid" 2>/dev/null
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$program_pid" 2>/dev/null
uhid quit >/dev/null
for _ in $(seq 50); do kill -0 "$uhid_pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$uhid_pid" 2>/dev/null
echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
