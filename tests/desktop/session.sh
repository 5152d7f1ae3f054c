#!/bin/sh
# Runs COMMAND... on a desktop of its own: Xvfb on a free display, openbox, a
# D-Bus session bus, the accessibility bus, and fcitx5 with Anthy active in
# every new input context, configured under a private HOME. Exports what a
# Japanese user's session has (DISPLAY, the bus address, the input method
# module, accessibility on, LANG=ja_JP.UTF-8), waits until each service
# answers, runs COMMAND and returns its status. Everything it started is
# stopped on the way out.
set -eu

[ $# -gt 0 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tekpal-desktop.XXXXXX")
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 20 s for a shell condition.
wait_for() {
  tries=200
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "session.sh: gave up waiting for: $2" >&2; exit 1; }
    sleep 0.1
  done
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The Japanese locale, compiled into a private folder when the system lacks it.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  mkdir -p "$work/locale"
  localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null || true
  export LOCPATH="$work/locale"
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids="$!"
wait_for '[ -s "$work/display" ]' "Xvfb"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/dbus.log" &
pids="$! $pids"
wait_for '[ -s "$work/bus" ]' "the session bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids="$! $pids"
wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' "openbox"

# Started here and kept: one activated on demand leaves with the first program that used it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids="$! $pids"
wait_for 'has_owner org.a11y.Bus' "the accessibility bus"
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
CONFIG
fcitx5 --disable=notificationitem,notifications >"$work/fcitx5.log" 2>&1 &
pids="$! $pids"
wait_for 'has_owner org.fcitx.Fcitx5' "fcitx5"
export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx GTK_IM_MODULE=fcitx

status=0
"$@" || status=$?
exit "$status"
