#!/bin/sh
# Makes sure the Debian packages the build and the tests need are installed,
# and those named as arguments, which one target alone needs.
# As root it installs what is missing; otherwise it names the one command to run.
set -eu

packages="cmake g++ make pkg-config libncurses-dev libvterm-dev googletest libgtest-dev groff-base libexpat1-dev nasm locales ncurses-term qemu-system-x86 mtools $*"

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $package"
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
  echo "Missing packages:$missing" >&2
  echo "Install them with:  sudo apt-get install -y$missing" >&2
  exit 1
fi
