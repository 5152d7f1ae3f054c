#!/bin/sh
# Checks what installing テクパル puts on a machine.
#   CheckInstall.sh tree <build folder> <work folder> <app id>
#     installs the build under <work folder>/stage with DESTDIR and prefix /usr, and checks that it
#     holds exactly the expected files, each PNG icon of its folder's size, and that the manual
#     pages format without warnings;
#   CheckInstall.sh deb <build folder> <work folder> <app id>
#     builds the Debian package into <work folder>/deb and checks that it holds the same files and
#     depends on the Qt libraries, the mail opener and a Japanese font.
set -eu
mode=$1 build=$2 work=$3 id=$4
icon_sizes="16 32 48 64 128 256"

expected_files() {
  {
    echo ./usr/bin/tekpal
    echo "./usr/share/applications/$id.desktop"
    for size in $icon_sizes; do echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done
    echo "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo ./usr/share/man/ja/man1/tekpal.1.gz
    echo ./usr/share/man/man1/tekpal.1.gz
    echo "./usr/share/metainfo/$id.metainfo.xml"
  } | sort
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

same_files() {  # $1: what the listing is of; stdin: the listing
  sort >"$work/actual.txt"
  expected_files >"$work/expected.txt"
  diff -u "$work/expected.txt" "$work/actual.txt" || fail "$1 does not hold exactly the expected files"
}

rm -rf "$work"
mkdir -p "$work"
case $mode in
  tree)
    DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
    (cd "$work/stage" && find . ! -type d) | same_files "the staged install"
    for size in $icon_sizes; do
      png="$work/stage/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
      file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
    done
    # An unknown macro or a line that cannot be broken shows as a formatting warning.
    for page in "$work"/stage/usr/share/man/man1/tekpal.1.gz "$work"/stage/usr/share/man/ja/man1/tekpal.1.gz; do
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$page formats with warnings: $warnings"
    done
    ;;
  deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
    set -- "$work"/deb/*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
    dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | same_files "the package"
    depends=$(dpkg-deb -f "$1" Depends)
    # One dependency a line, each with its version condition when it has one.
    echo "$depends" | tr ',' '\n' | sed 's/^ *//' >"$work/depends.txt"
    for needed in 'libqt6widgets6' 'libqt6svg6' 'xdg-utils' 'qt6-translations-l10n' 'fonts-ipafont-gothic | fonts-noto-cjk'; do
      grep -qxF "$needed" "$work/depends.txt" || grep -qF "$needed (" "$work/depends.txt" ||
        fail "Depends lacks $needed: $depends"
    done
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "install $mode: ok"
