#!/usr/bin/env bash
# The program as a user starts it: the libraries registered into a fresh data
# root, no screen, commands only logged. Checks the autostart value, that a
# second start is refused while the first runs, and that SIGTERM ends the
# first cleanly with the planned events saved.
set -euo pipefail
bin=$1
root=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

export QUENWICK_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/share
export QUENWICK_DRY_RUN=$root/dry-run.log QUENWICK_MESSAGE_LOG=$root/messages.log QT_QPA_PLATFORM=offscreen
mkdir -p "$QUENWICK_HOME"
fail() { echo "FAIL: $*" >&2; [ -f "$QUENWICK_MESSAGE_LOG" ] && cat "$QUENWICK_MESSAGE_LOG" >&2; exit 1; }

# Waits up to 20 s for a command to succeed.
wait_for() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

"$bin/qwregsvr" "$bin/QW008.so" "$bin/QWAppInfo.so" "$bin/QW002.so"
# The store is in the Chinese code page, as the program writes it.
printf '(2030-1-1 8:00)新年计划\r\n\r\n(2030-1-2 9:5)开工\r\n' | iconv -f UTF-8 -t GB18030 > "$QUENWICK_HOME/WinEvent.dat"

"$bin/QW" & first=$!
pids+=("$first")
autostart=$XDG_CONFIG_HOME/autostart/Quenwick.desktop
wait_for test -f "$autostart" || fail "no autostart entry written"
grep -qx "Exec=$bin/QW" "$autostart" || fail "autostart entry: $(cat "$autostart")"

"$bin/QW" & second=$!
pids+=("$second")
refusal=$'Quenwick提示\t1\t系统中该程序已经在运行，本次启动将被终止！'
wait_for grep -qxF "$refusal" "$QUENWICK_MESSAGE_LOG" || fail "the second start was not refused"
kill -TERM "$second"
wait "$second" || fail "the refused start did not end cleanly"
kill -0 "$first" || fail "the first instance ended with the second"

kill -TERM "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended the first instance with status $status"
[ "$(wc -l < "$QUENWICK_MESSAGE_LOG")" -eq 1 ] || fail "unexpected messages"
expected=$(printf '(2030-1-1 8:00)新年计划\r\n(2030-1-2 9:5)开工\r\n\r\n' | iconv -f UTF-8 -t GB18030 | od -c)
[ "$(od -c < "$QUENWICK_HOME/WinEvent.dat")" = "$expected" ] || fail "store after SIGTERM: $(od -c < "$QUENWICK_HOME/WinEvent.dat")"
[ ! -s "$QUENWICK_DRY_RUN" ] || fail "commands were started: $(cat "$QUENWICK_DRY_RUN")"
echo "1 passed, 0 failed"
