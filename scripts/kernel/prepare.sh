#!/usr/bin/env bash
# Prepares the virtual machine of `make test-kernel` under BUILD/kernel/:
#  - Debian's own kernel package (linux-image-6.1.*-amd64, the one linux-image-amd64 depends
#    on), fetched once with `apt-get download` and kept; never the host's /boot kernel;
#  - an initramfs of busybox, the modules virtio, 9p, hid, uhid and hid-generic need (from that
#    package, with their dependencies) and scripts/kernel/init.
# Usage: prepare.sh BUILD_DIR. Prints nothing when everything is already there and up to date.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: prepare.sh BUILD_DIR}" && pwd)"
cache="$build/kernel"
mkdir -p "$cache"

fail() { echo "test-kernel prepare: $*" >&2; exit 1; }

# The guest sees the host's root over 9p but has /tmp, /run, /var/tmp and /root of its own
# (tmpfs): a checkout or build folder below them does not exist in the guest.
for path in "$here" "$build"; do
  case "$path/" in
    /tmp/*|/run/*|/var/tmp/*|/root/*)
      fail "$path is below /tmp, /run, /var/tmp or /root, which the virtual machine has of its own; use a checkout elsewhere" ;;
  esac
done

for tool in busybox dpkg-deb modinfo cpio gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh (make setup) first"
done
busybox_bin="$(command -v busybox)"
# The initramfs has no libraries: busybox must be the static build (busybox-static).
if ldd "$busybox_bin" >/dev/null 2>&1; then
  fail "$busybox_bin is dynamically linked: install busybox-static (scripts/setup.sh does)"
fi

# 1. The kernel package: whichever linux-image-*-amd64 .deb is cached, else the one the
#    metapackage depends on now.
deb="$(ls "$cache"/linux-image-*-amd64_*.deb 2>/dev/null | sort -V | tail -n 1 || true)"
if [[ -z "$deb" ]]; then
  resolve() { apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'; }
  package="$(resolve)"
  if [[ -z "$package" ]]; then
    apt-get update -qq || true
    package="$(resolve)"
  fi
  [[ -n "$package" ]] || fail "apt-cache finds no kernel package that linux-image-amd64 depends on"
  echo "test-kernel prepare: downloading $package"
  fetched=0
  for attempt in 1 2 3; do
    # apt's sandbox user may not write to the build folder: download in a folder of its own.
    scratch="$(mktemp -d)"
    chmod 755 "$scratch"
    if (cd "$scratch" && apt-get download -q "$package" >/dev/null 2>"$scratch/.err"); then
      mv "$scratch"/linux-image-*.deb "$cache/"
      rm -rf "$scratch"
      fetched=1
      break
    fi
    cat "$scratch/.err" >&2 || true
    rm -rf "$scratch"
    apt-get update -qq || true
    sleep $((attempt * 5))
  done
  ((fetched)) || fail "apt-get download $package failed three times"
  deb="$(ls "$cache"/linux-image-*-amd64_*.deb | sort -V | tail -n 1)"
fi

# 2. Unpacked once per package.
stamp="$cache/unpacked.stamp"
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$(basename "$deb")" ]]; then
  rm -rf "$cache/root"
  dpkg-deb -x "$deb" "$cache/root"
  basename "$deb" >"$stamp"
fi
vmlinuz="$(ls "$cache"/root/boot/vmlinuz-* | head -n 1)"
[[ -f "$vmlinuz" ]] || fail "no vmlinuz in $deb"
release="${vmlinuz##*/vmlinuz-}"
moddir="$cache/root/lib/modules/$release"
cp -f "$vmlinuz" "$cache/vmlinuz"

# 3. The initramfs, rebuilt when the package, init or this script changed.
initrd="$cache/initramfs.cpio.gz"
sources=("$here/init" "$here/prepare.sh" "$stamp" "$busybox_bin")
if [[ -f "$initrd" ]]; then
  fresh=1
  for s in "${sources[@]}"; do
    [[ "$s" -nt "$initrd" ]] && fresh=0
  done
  ((fresh)) && exit 0
fi

# Modules in load order: each one after the modules it depends on (modinfo's depends field).
wanted=(virtio_pci 9pnet_virtio 9p hid uhid hid-generic)
declare -A path_of=() seen=()
while IFS= read -r ko; do
  name="$(basename "$ko")"; name="${name%.ko*}"
  path_of["$name"]="$ko"
  path_of["${name//-/_}"]="$ko"
done < <(find "$moddir/kernel" -name '*.ko*')
order=()
visit() {
  local name="${1//-/_}"
  [[ -n "${seen[$name]:-}" ]] && return 0
  seen["$name"]=1
  local ko="${path_of[$name]:-}"
  if [[ -z "$ko" ]]; then
    grep -q "/${name}.ko" "$moddir/modules.builtin" 2>/dev/null && return 0
    grep -q "/${1}.ko" "$moddir/modules.builtin" 2>/dev/null && return 0
    fail "module $1 is neither in $moddir nor built in"
  fi
  local dep
  for dep in $(modinfo -F depends "$ko" | tr ',' ' '); do
    visit "$dep"
  done
  order+=("$ko")
}
for m in "${wanted[@]}"; do visit "$m"; done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage"/{bin,dev,proc,sys,modules,newroot,tmp}
cp "$busybox_bin" "$stage/bin/busybox"
ln -s busybox "$stage/bin/sh"
cp "$here/init" "$stage/init"
chmod 755 "$stage/init"
: >"$stage/modules/order"
for ko in "${order[@]}"; do
  base="$(basename "$ko")"
  case "$base" in
    *.ko.xz) xz -dc "$ko" >"$stage/modules/${base%.xz}"; base="${base%.xz}" ;;
    *.ko.zst) zstd -qdc "$ko" >"$stage/modules/${base%.zst}"; base="${base%.zst}" ;;
    *) cp "$ko" "$stage/modules/$base" ;;
  esac
  echo "$base" >>"$stage/modules/order"
done
echo "$release" >"$stage/modules/release"
(cd "$stage" && find . -print0 | cpio --null -o -H newc --quiet | gzip -1) >"$initrd.tmp"
mv "$initrd.tmp" "$initrd"
echo "test-kernel prepare: kernel $release, initramfs with $(wc -l <"$stage/modules/order") modules"
