#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for a bounded time on its seed corpus (fuzz/corpus/<target>). New inputs
# go to build/fuzz/corpus/<target>, crashes to build/fuzz/crashes/<target>/; the script fails on the
# first target that finds one. Usage: scripts/fuzz.sh [seconds per target, default 20] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBE_FUZZ=ON -DZORBE_BENCH=OFF \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(sed -n '/^set(ZORBE_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt |
    sed 's/set(ZORBE_FUZZ_TARGETS//; s/)//' | tr -s ' \n' '\n' | sed '/^$/d')
fi
cmake --build "$build" -j "${ZORBE_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ZORBE_LOG_LEVEL=off
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  seeds=fuzz/corpus/$target
  found=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$found" "$crashes"
  echo "fuzz_$target: ${seconds} s"
  # -timeout: one input taking longer than 10 s is a hang; -rss_limit_mb bounds memory.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$found" "$seeds" 2>"$build/fuzz_$target.log" ||
    { tail -n 60 "$build/fuzz_$target.log"; echo "fuzz_$target: crashed (input in $crashes)"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/fuzz_$target.log" | tr '\n' ' '
  echo
done
