#!/usr/bin/env bash
# QW's quiet save at SIGTERM with its data root on a full disk: the save
# fails, the event store keeps every old byte and QW still ends cleanly. The
# same run with room left shows that SIGTERM does rewrite the store. Needs
# root to mount the tmpfs; skipped (77) otherwise.
set -euo pipefail
bin=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: mounting a tmpfs for the full disk needs root"
  exit 77
fi
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  umount -l "$root/data" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

export QUENWICK_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/share
export QUENWICK_DRY_RUN=$root/dry-run.log QUENWICK_MESSAGE_LOG=$root/messages.log QT_QPA_PLATFORM=offscreen
mkdir -p "$QUENWICK_HOME"
if ! mount -t tmpfs -o size=512k,mode=0700 tmpfs "$QUENWICK_HOME"; then
  echo "SKIP: the tmpfs could not be mounted"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; [ -f "$root/stderr" ] && cat "$root/stderr" >&2; exit 1; }
wait_for() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

"$bin/qwregsvr" "$bin/QW008.so" "$bin/QWAppInfo.so" "$bin/QW002.so"
store=$QUENWICK_HOME/WinEvent.dat
# An empty line that a rewrite drops: the bytes tell whether the store was rewritten.
old=$(printf '(2030-1-1 8:00)新年计划\r\n\r\n(2030-1-2 9:5)开工\r\n' | iconv -f UTF-8 -t GB18030 | od -c)
rewritten=$(printf '(2030-1-1 8:00)新年计划\r\n(2030-1-2 9:5)开工\r\n\r\n' | iconv -f UTF-8 -t GB18030 | od -c)

# Starts QW on the old store, fills the disk when asked, ends QW by SIGTERM.
run() {
  local fill=$1
  rm -f "$QUENWICK_HOME/.filler" "$XDG_CONFIG_HOME/autostart/Quenwick.desktop"
  printf '(2030-1-1 8:00)新年计划\r\n\r\n(2030-1-2 9:5)开工\r\n' | iconv -f UTF-8 -t GB18030 > "$store"
  "$bin/QW" 2> "$root/stderr" & pid=$!
  wait_for test -f "$XDG_CONFIG_HOME/autostart/Quenwick.desktop" || fail "QW did not start"
  if [ "$fill" = full ]; then
    dd if=/dev/zero of="$QUENWICK_HOME/.filler" bs=4k 2>/dev/null || true
    ! printf x 2>/dev/null > "$QUENWICK_HOME/.probe" || fail "the disk is not full"
    rm -f "$QUENWICK_HOME/.probe"
  fi
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "SIGTERM ended QW with status $status"
}

run room
[ "$(od -c < "$store")" = "$rewritten" ] || fail "with room, SIGTERM did not save: $(od -c < "$store")"

run full
[ "$(od -c < "$store")" = "$old" ] || fail "the full disk changed the store: $(od -c < "$store")"
grep -q "could not be saved" "$root/stderr" || fail "the failed save was not reported"
ls -A "$QUENWICK_HOME" | grep -q '^WinEvent\.dat\.' && fail "a temporary store was left: $(ls -A "$QUENWICK_HOME")"
[ ! -s "$QUENWICK_DRY_RUN" ] || fail "commands were started: $(cat "$QUENWICK_DRY_RUN")"
echo "1 passed, 0 failed"
