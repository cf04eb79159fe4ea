#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs the tests
# without widgets again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

qw_install_packages
export QT_QPA_PLATFORM=offscreen

qw_build build
status=0
(cd build && ctest --output-on-failure --parallel "$(nproc)") || status=$?

cmake -S . -B build-asan -G Ninja -DQW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan --parallel "$(nproc)" --target engine_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --parallel "$(nproc)" -L engine) || status=$?

exit $status
