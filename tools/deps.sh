#!/bin/sh
# Installs what building, running and testing テクパル needs on Debian 12 (as root).
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libqt6svg6 libgl1-mesa-dev libxcb1-dev libharfbuzz-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-ipafont-gothic fonts-ipafont-mincho \
  xdg-utils qt6-translations-l10n poppler-utils desktop-file-utils appstream dpkg-dev file man-db \
  xvfb x11-utils openbox dbus at-spi2-core python3-pyatspi xdotool imagemagick locales libc-l10n \
  fcitx5 fcitx5-anthy fcitx5-frontend-qt6 >/dev/null
