#!/usr/bin/env bash
# Runs QW on a virtual screen nobody sees (xvfb-run), for a host without a
# display, and tells QW so: a message box that only informs closes itself
# there after a few seconds. Every box also goes to standard error.
#
#   scripts/virtual-screen.sh <program folder>/QW [arguments]
#
# Screen and QW get a session of their own, so that Ctrl+C does not take the
# screen away under QW; QW alone is asked to end, saves its planned events,
# and the screen goes with it. Ends with QW's status.
set -euo pipefail
program=$1
shift

export QUENWICK_UNSEEN_SCREEN=1
setsid xvfb-run -a "$program" "$@" &
screen=$!
stop_qw() {
  local qw
  qw=$(pgrep -P "$screen" -x "$(basename "$program")") && kill -TERM $qw
}
trap stop_qw INT TERM HUP
status=0
while kill -0 "$screen" 2>/dev/null; do
  wait "$screen" && status=0 || status=$?
done
exit $status
