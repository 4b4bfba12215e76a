#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the window pictures of the docs again from the program as it is now:
# the program on the simulated sensor under Xvfb (no window manager, so no
# title bar), worked with xdotool, each picture the window's 1280 x 696.
#   docs/pictures.sh [PROGRAM]       (default build/dev/kvor-mx-reruz)
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/dev/kvor-mx-reruz}")
docs=$PWD/docs

if [ -z "${KVOR_PICTURES_DISPLAY:-}" ]; then
  export KVOR_PICTURES_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$program"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export LANG=C.UTF-8 LC_ALL=C.UTF-8
pid=

start() { # start ARGS...: a fresh program with fresh settings
  stop
  rm -f "$home/MX-Reruz.ini"
  "$program" --settings "$home/MX-Reruz.ini" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 4
}
stop() { [ -z "$pid" ] || { kill "$pid"; wait "$pid" || true; pid=; }; }
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep "${4:-0.8}"; }
shot() { import -window root -crop 1280x696+0+0 +repage "$docs/$1"; }

# The buttons' places in the drawn window.
para1=(79 503) calib=(535 503) run=(75 565) stop=(195 565) video=(315 565)

start --simulate=model=10080
shot para1-standard.png
click "${calib[@]}"
shot calib-standard.png
click "${para1[@]}"
click "${run[@]}" 1 3
click "${stop[@]}"
shot run.png
click "${video[@]}" 1 3
click "${stop[@]}"
click "${run[@]}" 3
shot video-help.png

start --simulate=model=20020,pixels=512
shot para1-cl.png
click "${calib[@]}"
shot calib-cl.png

# COM port 1 bound to a device that is not there.
start --port 1=/dev/kvor-no-such-port
shot main-window-no-port.png
stop
