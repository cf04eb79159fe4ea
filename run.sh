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

echo "No display found: QW runs on a virtual screen (xvfb-run). Ctrl+C ends it."
exec scripts/virtual-screen.sh build/bin/QW "$@"
