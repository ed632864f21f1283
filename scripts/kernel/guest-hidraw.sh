#!/bin/bash
# In the `make test-kernel` guest (run-tests.sh hidraw): starts udevd, so that the backend's
# udev monitor sees real events, and runs the hidraw scenarios against the real kernel (and, in
# the same run, against the kernel model, so both halves are compared on the same machine).
set -u
build="$QV742_BUILD_DIR"
results="$QV742_RESULTS"
export TMPDIR=/tmp HOME=/root

guest-udevd() {
  /lib/systemd/systemd-udevd --daemon --resolve-names=never || return 1
  udevadm settle --timeout=30
}
if ! guest-udevd; then
  echo "guest: systemd-udevd did not start"
  exit 1
fi
echo "guest: kernel $(uname -r), udevd running, /dev/uhid: $(ls -l /dev/uhid 2>&1)"

status=0
run() {
  local name="$1"
  shift
  local start=$(date +%s%N)
  timeout --kill-after=10 "${QV742_GUEST_TEST_TIMEOUT:-300}" "$@"
  local rc=$?
  echo "guest: $name ended with status $rc after $((($(date +%s%N) - start) / 1000000)) ms"
  ((rc == 124)) && echo "guest: $name TIMED OUT"
  ((rc != 0)) && status=1
  return 0
}

run hidraw_scenario_tests "$build/tests/hid/hidraw_scenario_tests" --gtest_color=no \
  --gtest_output="xml:$results/hidraw_scenario_tests.xml"
exit $status
