# Sourced by the bench scripts: a private working folder, a private Xvfb display and the clean-up
# of every process a script starts.
#
#   source "$(dirname "$0")/lib_display.sh"
#   bench_start_xvfb [WIDTHxHEIGHTxDEPTH]   # exports DISPLAY
#   bench_start_sway [WIDTHxHEIGHT]         # a headless Sway; exports WAYLAND_DISPLAY (a full path)
#   bench_track PID                         # ended at exit
#   bench_private_home [FOLDER]             # XDG folders of their own (default: $bench_work)
#   bench_wait_window NAME [SECONDS]        # until a viewable window of that name shows
#   bench_rounds FORMAT LABEL ARGS...       # $rounds times "measure ARGS...", whose two figures
#                                           # printf FORMAT shows with LABEL, round and load
#
# Xvfb runs with -noreset: the scripts look windows up with short-lived X clients (xwininfo,
# xdotool), and a plain Xvfb resets itself whenever its last client leaves, which under load
# can catch a program's own connection in the middle of a reset.

bench_work=$(mktemp -d "${TMPDIR:-/tmp}/qv742-bench.XXXXXX")
bench_pids=()

bench_cleanup() {
  local pid
  for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$bench_work"
}
trap bench_cleanup EXIT

bench_track() { bench_pids+=("$1"); }

bench_start_xvfb() {
  local screen=${1:-1600x1000x24}
  command -v Xvfb >/dev/null || { echo "needs Xvfb (apt-get install xvfb)"; exit 1; }
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$bench_work/display" 2>/dev/null &
  bench_track $!
  local _
  for _ in $(seq 100); do [[ -s "$bench_work/display" ]] && break; sleep 0.05; done
  [[ -s "$bench_work/display" ]] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -1 "$bench_work/display")"
}

# Sway refuses root: under root it runs as nobody, in a folder that user owns.
bench_start_sway() {
  command -v sway >/dev/null || { echo "needs sway (scripts/setup.sh installs it)"; exit 1; }
  local folder="$bench_work/sway" socket="" as=() _
  mkdir -p -m 700 "$folder"
  printf 'xwayland disable\noutput HEADLESS-1 resolution %s position 0 0\n' "${1:-1600x1000}" >"$folder/config"
  if (( EUID == 0 )); then
    chmod 711 "$bench_work"
    chown -R nobody "$folder"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$folder" XDG_RUNTIME_DIR="$folder" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as[@]}" sway -c "$folder/config" >"$bench_work/sway.log" 2>&1 &
  bench_track $!
  for _ in $(seq 200); do
    socket=$(find "$folder" -maxdepth 1 -type s -name 'wayland-*' | head -1)
    [[ -n "$socket" ]] && break
    sleep 0.05
  done
  [[ -n "$socket" ]] || { echo "Sway did not start: $(tail -3 "$bench_work/sway.log")"; exit 1; }
  export WAYLAND_DISPLAY="$socket"
}

bench_private_home() {
  local home=${1:-$bench_work}
  mkdir -p "$home"/{data,config,state}
  mkdir -p -m 700 "$home/run"
  export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state"
}

bench_wait_window() {
  local name=$1 seconds=${2:-20} _
  for _ in $(seq $(( seconds * 50 ))); do
    xwininfo -name "$name" 2>/dev/null | grep -q IsViewable && return 0
    sleep 0.02
  done
  return 1
}

bench_rounds() {
  local format=$1 label=$2 r result
  shift 2
  for r in $(seq "$rounds"); do
    result=$(measure "$@")
    printf "$format" "$label" "$r" "${result% *}" "${result#* }" "$(cut -d' ' -f1 /proc/loadavg)"
  done
}
