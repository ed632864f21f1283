#!/usr/bin/env bash
# Torture runs of qv742-core with every simulated family (mouse, pad, headset, keyboard) on
# Qt's offscreen platform.
#
# 1. Kills: the program is started again and again on the same user folders, in which every
#    family has two profiles, while a driver plays changes into it (qv742-msg sim ui: the
#    selected product, its profile and light mode, the mouse's DPI stages and report rate), and
#    is killed with SIGKILL at a random moment. Afterwards every JSON file of the user folder
#    must parse, every profile of each "ProfileList.ini" must be there and parse, and no
#    temporary file may be left once the next start has run.
# 2. Plugs: one run unplugs and plugs the mouse many times; resident memory, open files and
#    threads are printed before and after.
# 3. Storm (when storm-minutes is given): every product plugged, unplugged, linked and unlinked
#    for that many minutes; resident memory is printed at 1, 5 and 10 minutes.
#
#   bench/torture.sh [build-folder] [kills] [plug-cycles] [storm-minutes]
set -euo pipefail

build=${1:-build}
kills=${2:-200}
cycles=${3:-1000}
storm_minutes=${4:-0}
program="$build/qv742-core"
msg="$build/qv742-msg"
[[ -x "$program" && -x "$msg" ]] || { echo "build $program and $msg first (make build)"; exit 1; }
command -v python3 >/dev/null || { echo "needs python3"; exit 1; }

work=$(mktemp -d)
app=""
driver=""
cleanup() {
  [[ -n "$driver" ]] && kill "$driver" 2>/dev/null || true
  [[ -n "$app" ]] && kill -9 "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen QV742_SIM=mouse,receiver,pad,headset,keyboard,keyboard-receiver
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
user_folder="$XDG_DATA_HOME/QV742-CORE"

# Starts the program and waits until its message bus endpoint answers (at most 30 s).
start_program() {
  "$program" >>"$work/program.log" 2>&1 &
  app=$!
  for _ in $(seq 300); do
    # A frame the program does not know is dropped; it only shows that the endpoint answers
    # (a killed run leaves its socket file behind until the next run replaces it).
    "$msg" send QV742-TORTURE-PING 2>/dev/null && return 0
    kill -0 "$app" 2>/dev/null || { echo "the program ended on its own; see its log:"; tail -20 "$work/program.log"; exit 1; }
    sleep 0.1
  done
  echo "the program did not open its message bus within 30 s"
  exit 1
}

# Two profiles in every family's folder, made from the shipped defaults before the first start.
seed_profiles() {
  python3 - "$user_folder" "$(dirname "$program")/DefaultData" <<'EOF'
import json, os, sys
root, defaults = sys.argv[1], sys.argv[2]
for family, default in (("mouse", "mouse.Json"), ("keyboard", "keyboard.Json"), ("MousePad", "MousePad.Json"), ("HD", "HD.Json")):
    folder = os.path.join(root, family)
    os.makedirs(folder, exist_ok=True)
    entries = []
    for n in (1, 2):
        profile_id = f"2026_01_01_00_00_00_00{n}"
        with open(os.path.join(defaults, default), encoding="utf-8") as f:
            document = json.load(f)
        document["profilename"], document["profileUUID"] = f"Profile{n}", profile_id
        with open(os.path.join(folder, profile_id + ".Json"), "w", encoding="utf-8") as f:
            json.dump(document, f, indent=3)
        entries.append({"profilename": f"Profile{n}", "profileUUID": profile_id})
    with open(os.path.join(folder, "ProfileList.ini"), "w", encoding="utf-8") as f:
        json.dump({"profilelist": entries, "profileselect": 0}, f, indent=3)
EOF
}

# Plays changes as fast as the program takes them, until killed: another product now and then,
# its profile and light mode, and the mouse's settings while the mouse is shown.
drive_changes() {
  while :; do
    stage=$((RANDOM % 6))
    if (( RANDOM % 3 == 0 )); then "$msg" sim ui "click device_select_next" 2>/dev/null || true; fi
    "$msg" sim ui "item device_profile_combo $((RANDOM % 2))" 2>/dev/null || true
    "$msg" sim ui "item light_combo_modeSelect $((RANDOM % 4))" 2>/dev/null || true
    "$msg" sim ui "value DPI_slider_$stage $((RANDOM % 100))" 2>/dev/null || true
    "$msg" sim ui "select polling_rate_option_$((RANDOM % 4))" 2>/dev/null || true
    "$msg" sim ui "select DPI_select_check_$stage" 2>/dev/null || true
  done
}

# Every JSON file parses; every listed profile exists and parses. Prints the problems; the
# number of profiles listed on success.
check_user_folder() {
  python3 - "$user_folder" <<'EOF'
import json, os, sys
root = sys.argv[1]
problems = []
profiles = 0
for folder, _, names in os.walk(root):
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith((".json", ".Json", ".ini", ".config")):
            try:
                with open(path, encoding="utf-8") as f:
                    json.load(f)
            except Exception as error:
                problems.append(f"{path}: {error}")
        if name == "ProfileList.ini":
            try:
                with open(path, encoding="utf-8") as f:
                    listing = json.load(f)
            except Exception:
                continue
            for entry in (listing.get("profilelist") or []) if isinstance(listing, dict) else []:
                profile_id = entry.get("profileUUID") if isinstance(entry, dict) else None
                if not profile_id:
                    continue
                profiles += 1
                file = os.path.join(folder, profile_id + ".Json")
                if not os.path.exists(file):
                    problems.append(f"{file}: listed but missing")
                    continue
                try:
                    with open(file, encoding="utf-8") as f:
                        json.load(f)
                except Exception as error:
                    problems.append(f"{file}: {error}")
for problem in problems:
    print(problem)
print(f"ok {profiles}" if not problems else f"failed {len(problems)}")
EOF
}

echo "== $kills kills while settings are being saved"
seed_profiles
start_program
sleep 2
first=$(check_user_folder | tail -1)
kill -9 "$app"; wait "$app" 2>/dev/null || true
echo "after the first start: $first"
failed=0
ended=0
listed_before=${first#ok }
for round in $(seq "$kills"); do
  : >"$work/program.log"
  start_program
  drive_changes &
  driver=$!
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.2 + r / 32768 * 1.3 }')"
  if ! kill -9 "$app" 2>/dev/null; then
    code=0; wait "$app" || code=$?
    ended=$((ended + 1))
    echo "round $round: the program ended by itself with status $code; its log ends:"
    tail -5 "$work/program.log"
  fi
  wait "$app" 2>/dev/null || true
  kill "$driver" 2>/dev/null; wait "$driver" 2>/dev/null || true
  driver=""
  result=$(check_user_folder)
  if [[ "$(tail -1 <<<"$result")" != "ok $listed_before" ]]; then
    failed=$((failed + 1))
    echo "round $round:"; echo "$result"
  fi
done
echo "kills: $kills, rounds with a damaged or lost file or profile: $failed, runs that ended by themselves: $ended"
# The next start removes what the last kill interrupted. It is ended as a user ends it (SIGTERM),
# not killed: a kill would interrupt writes of its own, which only the start after it removes.
start_program
sleep 1
kill -TERM "$app"; wait "$app" 2>/dev/null || true
echo "files kept aside as damaged: $(find "$user_folder" -name '*.damaged*' | wc -l)," \
  "temporary files of interrupted writes left after the next start: $(find "$user_folder" -name '*.tmp-*' | wc -l)"

echo "== $cycles unplug/plug cycles"
start_program
sleep 3
snapshot() {
  printf "%s: resident %s kB, open files %s, threads %s\n" "$1" \
    "$(awk '/VmRSS/ {print $2}' /proc/$app/status)" "$(ls /proc/$app/fd | wc -l)" "$(ls /proc/$app/task | wc -l)"
}
snapshot before
began=$(date +%s%N)
for _ in $(seq "$cycles"); do
  "$msg" sim unplug mouse
  sleep 0.02
  "$msg" sim plug mouse
  sleep 0.02
done
sleep 3
snapshot after
echo "cycles took $(( ($(date +%s%N) - began) / 1000000 )) ms"
kill -0 "$app" && echo "the program still runs"

if (( storm_minutes > 0 )); then
  echo "== $storm_minutes minutes of plug, unplug, link and unlink over every product"
  snapshot "storm start"
  products=(mouse receiver pad headset keyboard keyboard-receiver)
  operations=0
  began=$(date +%s)
  next_mark=1
  while (( $(date +%s) - began < storm_minutes * 60 )); do
    product=${products[$((RANDOM % ${#products[@]}))]}
    "$msg" sim unplug "$product" 2>/dev/null || true
    "$msg" sim plug "$product" 2>/dev/null || true
    operations=$((operations + 2))
    if (( RANDOM % 4 == 0 )); then
      "$msg" sim unlink receiver 2>/dev/null || true
      "$msg" sim link receiver 2>/dev/null || true
      operations=$((operations + 2))
    fi
    minutes=$(( ($(date +%s) - began) / 60 ))
    if (( minutes >= next_mark )); then
      snapshot "after $minutes min, $operations operations"
      case $next_mark in 1) next_mark=5 ;; 5) next_mark=10 ;; *) next_mark=$((next_mark + 10)) ;; esac
    fi
  done
  snapshot "storm end, $operations operations"
  kill -0 "$app" && echo "the program still runs"
fi
