#!/usr/bin/env bash
# Installs what is missing, builds the program folder (no tests, no
# benchmarks), registers the component libraries in the user's registry hive,
# and starts QW.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

qw_install_packages
qw_build build program_folder

shopt -s nullglob
libraries=(build/bin/QW*.so)
if [ ${#libraries[@]} -gt 0 ]; then
  build/bin/qwregsvr "${libraries[@]}"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/QW "$@"
fi

# No display: QW runs on a virtual screen nobody sees. Screen and QW get a
# session of their own, so that Ctrl+C does not take the screen away under
# QW; QW alone is asked to end, saves its planned events, and the screen
# goes with it.
echo "No display found: QW runs on a virtual screen (xvfb-run). Ctrl+C ends it."
setsid xvfb-run -a build/bin/QW "$@" &
screen=$!
stop_qw() {
  local qw
  qw=$(pgrep -P "$screen" -x QW) && kill -TERM $qw
}
trap stop_qw INT TERM HUP
status=0
while kill -0 "$screen" 2>/dev/null; do
  wait "$screen" && status=0 || status=$?
done
exit $status
