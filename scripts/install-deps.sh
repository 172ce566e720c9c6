#!/usr/bin/env bash
# Installs what the build (and, with "test", the tests) need on Debian 12,
# only where it is missing. Runs apt-get update at most once.
set -euo pipefail
want_tests=${1:-}

# wine64 and xvfb run the demo of the main job and the tests.
# toml++ and nlohmann-json: header-only readers of the foreign scheme formats.
packages=(cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 xvfb wine64 libtomlplusplus-dev nlohmann-json3-dev)
if [ "$want_tests" = "test" ]; then
    packages+=(googletest)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# wine32 runs the x86 tests only where the kernel runs 32-bit programs; on
# other kernels it is many minutes of packages that cannot start, and the x86
# tests run in the emulated guest instead (scripts/x86vm/, set up by test.sh).
need_wine32=no
if [ "$want_tests" = "test" ] && "$(dirname "$0")/kernel-runs-x86.sh" &&
    ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    need_wine32=yes
fi
[ ${#missing[@]} -eq 0 ] && [ $need_wine32 = no ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} ${need_wine32/yes/wine32:i386}; run this as root" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ $need_wine32 = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
apt-get update -q
[ $need_wine32 = yes ] && missing+=(wine32:i386)
apt-get install -y -q "${missing[@]}"
