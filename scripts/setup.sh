#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libjsoncpp-dev libpugixml-dev libudev-dev libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev libxcb-damage0-dev
  clang libclang-rt-14-dev
  fonts-noto-core fonts-noto-cjk
  libx11-dev libxtst-dev
  xvfb xauth imagemagick x11-utils x11-apps xdotool dbus-daemon openbox
  libpulse-dev libkissfft-dev
  librsvg2-bin desktop-file-utils appstream lintian
  libasound2-dev libasound2-plugins alsa-utils pulseaudio pulseaudio-utils
  dbus at-spi2-core python3-pyatspi
  qemu-system-x86 busybox-static udev cpio kmod linux-libc-dev
  sway grim libwayland-dev wayland-protocols
  pipewire pipewire-bin wireplumber libpipewire-0.3-dev libspa-0.2-dev sox python3-numpy
  swh-plugins ladspa-sdk libspeexdsp-dev libopenal-data
)

# Installed without the packages they recommend: KWin's recommends bring a whole Plasma
# desktop (some 660 packages); without them 128 packages, 30 MB, about 45 s here.
lean_packages=(
  kwin-wayland gnome-shell
)

is_missing() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
  [[ "$status" != "install ok installed" ]]
}

missing=()
for p in "${packages[@]}"; do
  if is_missing "$p"; then missing+=("$p"); fi
done
missing_lean=()
for p in "${lean_packages[@]}"; do
  if is_missing "$p"; then missing_lean+=("$p"); fi
done

if ((${#missing[@]} == 0 && ${#missing_lean[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]} ${missing_lean[*]}"
$sudo apt-get update -qq
if ((${#missing[@]} > 0)); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
if ((${#missing_lean[@]} > 0)); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
fi
