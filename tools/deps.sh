#!/bin/sh
# Installs what building, running and testing テクパル needs on Debian 12 (as root).
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl1-mesa-dev libxcb1-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-ipafont-gothic fonts-ipafont-mincho \
  xdg-utils qt6-translations-l10n poppler-utils desktop-file-utils appstream dpkg-dev file man-db >/dev/null
