#!/usr/bin/env bash
# One suite of `make test-kernel`: boots Debian's kernel under QEMU (TCG) with the host's root
# read-only over 9p and runs scripts/kernel/guest-SUITE.sh there against real uhid devices and
# hidraw nodes. Its output comes back through a shared folder (BUILD/kernel/results-SUITE/).
# Usage: run-tests.sh BUILD_DIR SUITE     (SUITE: hidraw, e2e)
# Exits with the suite's status; prints why when the machine did not get as far as a result.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: run-tests.sh BUILD_DIR SUITE}" && pwd)"
suite="${2:?usage: run-tests.sh BUILD_DIR SUITE}"
guest_script="$here/guest-$suite.sh"
[[ -f "$guest_script" ]] || { echo "test-kernel: no suite $suite ($guest_script)" >&2; exit 2; }

bash "$here/prepare.sh" "$build" || { echo "test-kernel: preparing the virtual machine failed" >&2; exit 1; }

share="$build/kernel/results-$suite"
rm -rf "$share"
mkdir -p "$share"
job="$build/kernel/job-$suite.sh"
cat >"$job" <<JOB
#!/bin/bash
export QV742_SOURCE_DIR='$source_dir' QV742_BUILD_DIR='$build' QV742_RESULTS=/run/qv742-results
exec /bin/bash '$guest_script'
JOB

started=$(date +%s%N)
bash "$here/boot.sh" "$build" "$share" "$job"
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

echo "---- test-kernel $suite: the guest's output ----"
cat "$share/job.log" 2>/dev/null || echo "(no output: the job never ran)"
echo "---- end of the guest's output ----"
if ((status == 124)); then
  echo "test-kernel $suite: FAILED: the machine did not finish in time (see $share/console.log)"
elif ((status == 125)); then
  echo "test-kernel $suite: FAILED: the machine stopped without a result (see $share/console.log)"
elif ((status != 0)); then
  echo "test-kernel $suite: FAILED with status $status (logs in $share)"
else
  echo "test-kernel $suite: passed, boot to result in $((elapsed_ms / 1000)).$(printf %03d $((elapsed_ms % 1000))) s"
fi
exit "$status"
