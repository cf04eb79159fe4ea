#!/usr/bin/env bash
# Looks at QW without a desktop: starts it on a virtual screen with a window
# manager, in a data root of its own, under the C.UTF-8 locale, and saves
# pictures of the day display, the main window, the add dialog, message boxes,
# the contacts book's open and save dialogs, the encryption and hiding tools'
# open dialogs, the substring search, the About box and the lock dialog with
# one of its message boxes, title bars included.
#
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
#
# Takes a free display and a scratch folder under $TMPDIR (default /tmp).
# Waits for each window a limited time; a picture it cannot take is named, the
# others are taken all the same, and the script then ends with status 1.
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

root=$(mktemp -d -t quenwick-shots-XXXXXX)
pids=()
qw=
cleanup() {
  if [ -n "$qw" ] && kill "$qw" 2>/dev/null; then  # QW saves and ends, or is ended after 10 s
    for _ in $(seq 100); do kill -0 "$qw" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$qw" 2>/dev/null || true
  fi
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

# Xvfb takes the first free display and names it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
[ -s "$root/display" ] || { echo "The virtual screen (Xvfb) did not start." >&2; exit 1; }
export DISPLAY=:$(head -1 "$root/display")
for _ in $(seq 50); do timeout 5 xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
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
# The file dialogs list the usual files: a folder, texts, a bitmap, and sizes
# from bytes to GiB (the large files hold no blocks).
files=$root/files
mkdir -p "$files/资料"
cp "$QUENWICK_HOME/WinPerson.dat" "$files/通讯簿.dat"
printf '部门例会的记录\r\n' | iconv -f UTF-8 -t GB18030 > "$files/会议记录.txt"
{ printf 'BM'; head -c 12340 /dev/zero; } > "$files/照片.bmp"
truncate -s 999 "$files/小文件.dat"
truncate -s 1047552 "$files/备份.zip"
truncate -s 1072693248 "$files/光盘映像.iso"
truncate -s 1098437885952 "$files/磁盘映像.img"

(cd "$files" && HOME=$files exec "$bin/QW") 2>"$root/qw-stderr.log" & qw=$!

missed=()
# Names a picture not taken and why.
miss() {
  echo "Could not take $1: $2" >&2
  missed+=("$1")
}

# Every call on the screen has a time limit: xdotool's --sync and import
# without a window wait without end. A failed call shows in the picture it
# was for.
xdo() { timeout 10 xdotool "$@" 2>/dev/null || true; }

# Prints the id of a visible window whose title (or with --class, class)
# matches, once one is there, within 20 s; a window that vanishes during the
# look-up (BadWindow) only makes it look again.
find_window() {
  local field=--name window
  if [ "$1" = --class ]; then field=--class; shift; fi
  for _ in $(seq 40); do
    window=$(xdo search --onlyvisible "$field" "$1" | tail -1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.5
  done
  return 1
}

# Waits for a window whose title matches, makes it the active one and prints
# its id; fails when there is none.
await() {
  local window
  window=$(find_window "$@") || return 1
  xdo windowactivate --sync "$window"
  sleep 0.7
  echo "$window"
}

# Saves a window with its frame.
save() {
  if timeout 20 import -frame -window "$1" "$out/$2"; then
    echo "$out/$2"
  else
    miss "$2" "the window $1 could not be saved"
  fi
}

# Saves the window whose title matches.
shoot() {
  local window
  if window=$(await "$1"); then
    save "$window" "$2"
  else
    miss "$2" "no window titled '$1' within 20 s"
  fi
}

# Saves the screen around a window: its frame and what opens over it, down to
# 120 pixels below it (a drop-down list).
save_around() {
  local x y w h geometry
  geometry=$(timeout 10 xwininfo -id "$1" |
               awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                    /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}') &&
    eval "$geometry" && [ -n "${h:-}" ] &&
    timeout 20 import -window root -crop "$((w + 2))x$((h + 145))+$((x - 1))+$((y - 20))" +repage "$out/$2" &&
    echo "$out/$2" || miss "$2" "the window $1 could not be measured or saved"
}

shoot '^清注意，您今天' day-display.png
xdo key alt+F4                                      # closing today's display shows the main window
sleep 1
main=$(await --class '^QW$') || { miss main-window.png "no main window within 20 s"; exit 1; }
sleep 0.3
save "$main" main-window.png

popup() {  # right click on the planned events, then the n-th item
  xdo mousemove --window "$main" 120 200 click 3
  sleep 0.5
  xdo key --repeat "$1" Down key Return
}

popup 1                                             # 添加事件
shoot '^添加计划事件$' add-dialog.png
xdo key shift+Tab shift+Tab space               # 添 加 with an empty event
shoot '^Quenwick提示$' message-box.png
xdo key Return
sleep 0.5
shoot '^添加计划事件$' add-dialog-after-message.png
xdo key alt+F4

popup 3                                             # 删除事件
shoot '^Quenwick提示$' question-box.png
xdo key Escape
sleep 0.5

contacts() {  # Shift with a right click on the planned events, then the keys
  xdo mousemove --window "$main" 120 200 keydown shift click 3 keyup shift
  sleep 0.5
  xdo key "$@"
}

contacts Down Return                                # 导入通讯簿
shoot '^导入通讯簿$' open-dialog.png
xdo key Escape
sleep 0.5
contacts --repeat 5 Down key Return                 # 导出通讯薄
if save_dialog=$(await '^导出通讯薄$'); then
  xdo key Tab alt+Down                              # the list of file types
  sleep 0.7
  save_around "$save_dialog" save-dialog-filters.png
else
  miss save-dialog-filters.png "no window titled '^导出通讯薄$' within 20 s"
fi
xdo key Escape Escape
sleep 0.5
contacts --repeat 3 Down key Right Down Return      # 查询朋友 → 模糊查询
if await '^模糊查询$' >/dev/null; then
  xdo key Return                                    # an empty term lists every friend
  sleep 1
fi
shoot '^模糊查询$' fuzzy-query.png
xdo key alt+F4
sleep 0.5

menu() {  # clicks the menu bar at x, then the keys
  xdo mousemove --window "$main" "$1" 10 click 1
  sleep 0.5
  shift
  xdo key "$@"
}

menu 158 Down Down Return                           # 系统帮助 → 关于Quenwick
shoot '^关于 Quenwick$' about-box.png
xdo key Return
sleep 0.5

# The tools' open dialogs, each opened by the first step of its dialog.
tool_open_dialog() {  # tool title, x y of its first button, dialog title, picture
  local tool
  if tool=$(await "$1"); then
    xdo mousemove --window "$tool" "$2" "$3" click 1
    shoot "$4" "$5"
    xdo key Escape                                  # cancelled: the tool says so
    sleep 0.5
    xdo key Return
    sleep 0.5
    xdo windowactivate --sync "$tool" key alt+F4
  else
    miss "$5" "no window titled '$1' within 20 s"
  fi
  sleep 0.5
}
menu 90 Down Right Return                           # 信息安全 → 加密与解密 → 64bits
tool_open_dialog '^RAZEDI$' 255 62 '^打开明文文件$' encryption-open-dialog.png
menu 90 Down Down Return                            # 信息安全 → 隐藏与提取
tool_open_dialog '^ZOVURI$' 290 57 '^打开秘密信息文件$' hiding-open-dialog.png

# The lock dialog, through a plain client of its library: a folder locked and
# unlocked again, for the short notice "已成功解锁！".
lock_pictures() {
  local lock folder=$root/locked
  (cd "$files" && exec "$lockhost") 2>/dev/null & pids+=($!)
  lock=$(await '^文件（夹）加锁或解锁$') || {
    miss "lock-dialog.png and lock-message-box.png" "no lock dialog within 20 s"
    return
  }
  save "$lock" lock-dialog.png
  at_lock() {  # clicks at x y in the lock dialog, then types the text given
    xdo mousemove --window "$lock" "$1" "$2" click 1 key ctrl+a type --delay 20 "$3"
  }
  case $folder in
    *.*)  # the lock takes a path holding a "." for a file's
      miss lock-message-box.png "the scratch folder's path $root holds a \".\""
      xdo mousemove --window "$lock" 415 208 click 1  # 退 出 系 统
      return ;;
  esac
  mkdir "$folder"
  at_lock 350 40 "$folder"                          # the path box
  at_lock 378 96 secret1                            # 首次输入
  at_lock 378 124 secret1                           # 确认输入
  xdo mousemove --window "$lock" 285 182 click 1    # 开 始 加 锁
  await '^请确认$' >/dev/null && xdo key Return     # 是
  await '^KvtIHS 系统提示$' >/dev/null && xdo key Return
  at_lock 350 40 "$folder"
  at_lock 378 96 secret1                            # leaving the path box chose unlock mode
  xdo mousemove --window "$lock" 415 182 click 1    # 开 始 解 锁
  shoot '^KvtIHS 系统提示$' lock-message-box.png
  xdo key Return
  sleep 0.5
  xdo mousemove --window "$lock" 415 208 click 1    # 退 出 系 统
}
lock_pictures

if [ ${#missed[@]} -gt 0 ]; then
  echo "Not taken: ${missed[*]}" >&2
  exit 1
fi
