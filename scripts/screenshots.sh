#!/usr/bin/env bash
# Looks at QW without a desktop: starts it on a virtual screen with a window
# manager, in a data root of its own, under the C.UTF-8 locale, and saves
# pictures of the day display, the main window, the add dialog, message boxes,
# the contacts book's open and save dialogs, the substring search, the About
# box and the lock dialog with one of its message boxes, title bars included.
#
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
#
# Needs a build (./run.sh or ./test.sh makes one); builds the small client that
# shows the lock dialog (lockhost), which no menu of QW opens. Installs the
# window manager and the key sender it uses (openbox, xdotool) when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

out=$(realpath -m "${1:-build/screenshots}")
bin=$PWD/build/bin
[ -x "$bin/QW" ] || { echo "No build found: run ./run.sh or ./test.sh first." >&2; exit 1; }
cmake --build build --target lockhost >/dev/null
lockhost=$PWD/build/tools/lockhost

QW_PACKAGES=(openbox xdotool x11-utils xvfb xauth imagemagick fonts-noto-cjk qt6-translations-l10n)
qw_install_packages

# No "." in its path: the lock takes a path with one for a file's.
root=$(mktemp -d /tmp/quenwick-shots-XXXXXX)
pids=()
qw=
cleanup() {
  if [ -n "$qw" ]; then kill "$qw" 2>/dev/null && wait "$qw" 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+rwX "$root" 2>/dev/null || true  # a folder left locked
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

# Two friends in the contacts book; a folder holding a subfolder and a file for
# the file dialogs, which open in QW's working folder (import) and in the home
# folder (export).
printf '%s\r\n' '姓名：张三 电话：010-12345678 手机：13800000000 email：zhangsan@example.com 住址：北京 备注：同学' \
  '姓名：李四 电话：021-87654321 手机：13900000000 email：lisi@example.com 住址：上海 备注：同事' \
  | iconv -f UTF-8 -t GB18030 > "$QUENWICK_HOME/WinPerson.dat"
files=$root/files
mkdir -p "$files/资料"
cp "$QUENWICK_HOME/WinPerson.dat" "$files/通讯簿.dat"

(cd "$files" && HOME=$files exec "$bin/QW") 2>/dev/null & qw=$!

# Waits for a window whose title matches, makes it the active one and prints
# its id.
await() {
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | tail -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 0.7
  echo "$window"
}

# Saves a window with its frame.
save() {
  import -frame -window "$1" "$out/$2"
  echo "$out/$2"
}

shoot() { save "$(await "$1")" "$2"; }

# Saves the screen around a window: its frame and what opens over it, down to
# 120 pixels below it (a drop-down list).
save_around() {
  local x y w h
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                                   /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
  import -window root -crop "$((w + 2))x$((h + 145))+$((x - 1))+$((y - 20))" +repage "$out/$2"
  echo "$out/$2"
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
sleep 0.5

contacts() {  # Shift with a right click on the planned events, then the keys
  xdotool mousemove --window "$main" 120 200 keydown shift click 3 keyup shift
  sleep 0.5
  xdotool key "$@"
}

contacts Down Return                                # 导入通讯簿
shoot '^导入通讯簿$' open-dialog.png
xdotool key Escape
sleep 0.5
contacts --repeat 5 Down key Return                 # 导出通讯薄
save_dialog=$(await '^导出通讯薄$')
xdotool key Tab alt+Down                            # the list of file types
sleep 0.7
save_around "$save_dialog" save-dialog-filters.png
xdotool key Escape Escape
sleep 0.5
contacts --repeat 3 Down key Right Down Return      # 查询朋友 → 模糊查询
await '^模糊查询$' >/dev/null
xdotool key Return                                  # an empty term lists every friend
sleep 1
shoot '^模糊查询$' fuzzy-query.png
xdotool key alt+F4
sleep 0.5

xdotool mousemove --window "$main" 158 10 click 1   # 系统帮助
sleep 0.5
xdotool key Down Down Return                        # 关于Quenwick
shoot '^关于 Quenwick$' about-box.png
xdotool key Return

# The lock dialog, through a plain client of its library: a folder locked and
# unlocked again, for the short notice "已成功解锁！".
(cd "$files" && exec "$lockhost") 2>/dev/null & pids+=($!)
lock=$(await '^文件（夹）加锁或解锁$')
save "$lock" lock-dialog.png
at_lock() {  # clicks at x y in the lock dialog, then types the text given
  xdotool mousemove --window "$lock" "$1" "$2" click 1 key ctrl+a type --delay 20 "$3"
}
folder=$root/locked
mkdir "$folder"
at_lock 350 40 "$folder"                            # the path box
at_lock 378 96 secret1                              # 首次输入
at_lock 378 124 secret1                             # 确认输入
xdotool mousemove --window "$lock" 285 182 click 1  # 开 始 加 锁
await '^请确认$' >/dev/null
xdotool key Return                                  # 是
await '^KvtIHS 系统提示$' >/dev/null
xdotool key Return
at_lock 350 40 "$folder"
at_lock 378 96 secret1                              # leaving the path box chose unlock mode
xdotool mousemove --window "$lock" 415 182 click 1  # 开 始 解 锁
shoot '^KvtIHS 系统提示$' lock-message-box.png
xdotool key Return
sleep 0.5
xdotool mousemove --window "$lock" 415 208 click 1  # 退 出 系 统
