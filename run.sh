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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting QW under xvfb-run (a virtual screen)."
  exec xvfb-run -a build/bin/QW "$@"
fi
exec build/bin/QW "$@"
