# PID 1 of the `make test-kernel` guest once the host's root is the guest's root: run by the
# host's static busybox from the shared results folder (boot.sh copies it there). Runs the job
# under the host's bash, writes its exit code beside it and powers the machine off.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8
results=/run/qv742-results
up() { cut -d' ' -f1 /proc/uptime; }
echo "qv742-guest: running the job after $(up) s" >/dev/ttyS0
/bin/bash "$results/job" </dev/null >"$results/job.log" 2>&1
code=$?
echo "qv742-guest: job ended after $(up) s" >/dev/ttyS0
echo "qv742-guest: exit $code" >/dev/ttyS0
echo "$code" >"$results/exit-code"
sync
# Ends what the job left running, so nothing writes to the shared folder while it goes.
/bin/busybox kill -TERM -1 2>/dev/null
sleep 1
/bin/busybox kill -KILL -1 2>/dev/null
sync
/bin/busybox umount "$results" 2>/dev/null
/bin/busybox poweroff -f
sleep 5
echo o >/proc/sysrq-trigger
