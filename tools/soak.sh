#!/usr/bin/env bash
# The long soak: the bundled game played on the headless host by the
# monkey of tests/e2e/soak_monkey.cpp for a million steps (or STEPS), under
# AddressSanitizer and UndefinedBehaviorSanitizer. It fails on a crash, a
# leak, a message box other than the quit question, or resident memory
# that keeps growing, and prints the run's figures.
#
#   tools/soak.sh [STEPS] [SEED]
#
# The build goes to build-asan (the "asan" preset), or to LIRAE_SOAK_BUILD
# when that names a build directory already configured with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
steps=${1:-1000000}
seed=${2:-20261222}
build=${LIRAE_SOAK_BUILD:-build-asan}

tools/install-deps.sh
[ -f "$build/CMakeCache.txt" ] || cmake --preset asan -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target lirae test_e2e
LIRAE_SOAK_STEPS=$steps LIRAE_SOAK_SEED=$seed "$build"/test_e2e --gtest_filter='SoakTest.*'
