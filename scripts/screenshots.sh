#!/usr/bin/env bash
# Looks at QW without a desktop: starts it on a virtual screen with a window
# manager, in a data root of its own, under the C.UTF-8 locale, and saves
# pictures of the day display, the main window, the add dialog and message
# boxes, title bars included.
#
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
#
# Needs a build (./run.sh or ./test.sh makes one). Installs the window manager
# and the key sender it uses (openbox, xdotool) when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

out=$(realpath -m "${1:-build/screenshots}")
bin=build/bin
[ -x "$bin/QW" ] || { echo "No build found: run ./run.sh or ./test.sh first." >&2; exit 1; }

QW_PACKAGES=(openbox xdotool x11-utils xvfb xauth imagemagick fonts-noto-cjk qt6-translations-l10n)
qw_install_packages

root=$(mktemp -d)
pids=()
qw=
cleanup() {
  if [ -n "$qw" ]; then kill "$qw" 2>/dev/null && wait "$qw" 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
export QUENWICK_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/share
export QUENWICK_DRY_RUN=$root/dry-run.log XDG_RUNTIME_DIR=$root/runtime
mkdir -p "$QUENWICK_HOME" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1

"$bin/qwregsvr" "$bin"/QW*.so >/dev/null
today=$(date +%Y-%-m-%-d)
printf '(%s 9:05)部门例会\r\n(%s 18:30)回家吃饭\r\n(2030-1-1 8:00)新年计划\r\n' "$today" "$today" \
  | iconv -f UTF-8 -t GB18030 > "$QUENWICK_HOME/WinEvent.dat"

"$bin/QW" 2>/dev/null & qw=$!

# Waits for a window whose title matches, makes it the active one and saves it
# with its frame.
shoot() {
  local title=$1 file=$2 window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | tail -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 0.7
  import -frame -window "$window" "$out/$file"
  echo "$out/$file"
}

shoot '^清注意，您今天' day-display.png
xdotool key alt+F4                                  # closing today's display shows the main window
sleep 1
main=$(timeout 20 xdotool search --sync --onlyvisible --class '^QW$' | head -1)
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
import -frame -window "$main" "$out/main-window.png" && echo "$out/main-window.png"

popup() {  # right click on the planned events, then the n-th item
  xdotool mousemove --window "$main" 120 200 click 3
  sleep 0.5
  xdotool key --repeat "$1" Down key Return
}

popup 1                                             # 添加事件
shoot '^添加计划事件$' add-dialog.png
xdotool key shift+Tab shift+Tab space               # 添 加 with an empty event
shoot '^Quenwick提示$' message-box.png
xdotool key Return
sleep 0.5
shoot '^添加计划事件$' add-dialog-after-message.png
xdotool key alt+F4

popup 3                                             # 删除事件
shoot '^Quenwick提示$' question-box.png
xdotool key Escape
