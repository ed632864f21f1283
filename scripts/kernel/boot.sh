#!/usr/bin/env bash
# Boots the `make test-kernel` guest once and runs one job in it.
# Usage: boot.sh BUILD_DIR SHARE_DIR JOB_SCRIPT
#   BUILD_DIR  the build folder whose kernel/ prepare.sh filled
#   SHARE_DIR  an empty folder shared with the guest, writable, as /run/qv742-results: the job
#              writes its results there; the guest's init adds job.log and exit-code
#   JOB_SCRIPT a bash script run in the guest, as root, in a chroot of the host's root (mounted
#              read-only; /tmp, /run, /var/tmp and /root are tmpfs)
# Exits with the job's exit code; 124 when the guest did not finish within QV742_KERNEL_TIMEOUT
# seconds (default 480); 125 when it stopped without an exit code. The serial console goes to
# SHARE_DIR/console.log. QV742_KERNEL_ACCEL=kvm uses KVM (TCG is the default: it always works).
set -uo pipefail

build="$(cd "${1:?usage: boot.sh BUILD_DIR SHARE_DIR JOB_SCRIPT}" && pwd)"
share="$(mkdir -p "${2:?}" && cd "$2" && pwd)"
job="${3:?}"
timeout_s="${QV742_KERNEL_TIMEOUT:-480}"
accel="${QV742_KERNEL_ACCEL:-tcg}"
memory="${QV742_KERNEL_MEMORY:-3072}"

kernel="$build/kernel/vmlinuz"
initrd="$build/kernel/initramfs.cpio.gz"
for f in "$kernel" "$initrd"; do
  [[ -f "$f" ]] || { echo "boot: $f is missing: run scripts/kernel/prepare.sh $build" >&2; exit 2; }
done
command -v qemu-system-x86_64 >/dev/null || { echo "boot: qemu-system-x86_64 is missing: run scripts/setup.sh" >&2; exit 2; }

rm -f "$share/exit-code" "$share/job.log" "$share/console.log"
cp "$job" "$share/job"
cp "$(dirname "$0")/pid1.sh" "$share/pid1.sh"

smp=$(nproc)
((smp > 2)) && smp=2
accel_opts=(-accel "$accel")
[[ "$accel" == tcg ]] && accel_opts=(-accel tcg,thread=multi)
[[ "$accel" == kvm ]] && accel_opts=(-accel kvm -cpu host)

started=$(date +%s%N)
timeout --kill-after=15 "$timeout_s" qemu-system-x86_64 \
  "${accel_opts[@]}" -machine q35 -m "$memory" -smp "$smp" \
  -nodefaults -no-user-config -display none -no-reboot \
  -serial "file:$share/console.log" \
  -kernel "$kernel" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 quiet loglevel=3 rdinit=/init" \
  -virtfs "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap" \
  -virtfs "local,path=$share,mount_tag=results,security_model=none,multidevs=remap" \
  </dev/null >"$share/qemu.log" 2>&1
qemu_status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "boot: the guest ran $((elapsed_ms / 1000)).$(printf %03d $((elapsed_ms % 1000))) s"

if ((qemu_status == 124 || qemu_status == 137)); then
  echo "boot: the guest did not finish within $timeout_s s; the end of its console and job log:" >&2
  tail -n 20 "$share/console.log" >&2 2>/dev/null
  tail -n 40 "$share/job.log" >&2 2>/dev/null
  exit 124
fi
if [[ ! -s "$share/exit-code" ]]; then
  echo "boot: the guest stopped (qemu status $qemu_status) without an exit code; qemu said:" >&2
  tail -n 20 "$share/qemu.log" >&2
  echo "boot: and its console:" >&2
  tail -n 40 "$share/console.log" >&2
  exit 125
fi
exit "$(cat "$share/exit-code")"
