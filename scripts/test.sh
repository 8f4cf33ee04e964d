#!/usr/bin/env bash
# Installs what is needed, checks the layout of the sources (lint.sh),
# builds, and runs every test: once in a plain build
# and once built with AddressSanitizer and UndefinedBehaviorSanitizer; then
# fuzzes the dispatcher for a minute (clang's libFuzzer).  The X11 tests
# start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/lint.sh
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j2)
bash scripts/build.sh build-san -DPV5_SANITIZE=ON
(cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp":print_suppressions=0 ctest --output-on-failure -j2)
bash scripts/fuzz.sh 60
