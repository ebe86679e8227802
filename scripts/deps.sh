#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
set -euo pipefail
packages=(
    cmake ninja-build g++ clang clang-format pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev
    qt6-base-dev libgl-dev
    poppler-utils xdg-utils
    fonts-dejavu-core
    fonts-liberation
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Two test runs on one machine take turns here rather than fail on apt's lock, and apt waits
# for any other user of its lock (an upgrade running in the background) too.
exec 9>"${TMPDIR:-/tmp}/dunmarrow-deps.lock"
flock 9
apt=(apt-get -o DPkg::Lock::Timeout=600)
$SUDO "${apt[@]}" update -qq
$SUDO "${apt[@]}" install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
