#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one, side by side, for SECONDS
# on a scratch copy of its seed corpus in fuzz/corpus/<name>/ (the target
# fuzz_<name>). Any crash, leak, hang or sanitizer report fails the run; the
# input that caused it is kept in <build>/artifacts/.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     default: 30 seconds, every target
#
# The build goes to build-fuzz (the "fuzz" preset), or to LIRAE_FUZZ_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

tools/install-deps.sh
build=${LIRAE_FUZZ_BUILD:-build-fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

artifacts=$build/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A pids
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  mkdir -p "$work/$name"
  cp fuzz/corpus/"$name"/* "$work/$name/"
  "$build"/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/$name" >"$work/$name.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "$target: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    echo "$target: FAULT (input kept in $artifacts/$name-*)"
    grep -a -E -A30 'ERROR|runtime error|deadly signal|timeout|out-of-memory' "$work/$name.log" | head -60 || tail -40 "$work/$name.log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each without a fault"
