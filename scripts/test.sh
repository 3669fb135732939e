#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test: the core,
# command-line and desktop suites in a release build, then the core suite
# again under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen

echo "== Release build: all tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== Sanitizer build: core tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target core_tests
ctest --preset dev -j "$jobs"
