#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: formatting and lint, the launcher's
# C++ tests, the node unit tests and the browser tests against the real launcher.
# Ends with one line "N passed, N failed" and a non-zero status on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1
scripts/build.sh || { echo "0 passed, 1 failed"; exit 1; }

B=$(realpath -m "${KORVADELO_BUILD:-build}")
export KORVADELO_BUILD="$B"
passed=0
failed=0
mkdir -p "$B/test-results"

count() { # stage name, passed, failed
  echo "== $1: $2 passed, $3 failed"
  passed=$((passed + $2))
  failed=$((failed + $3))
}

check() { # stage name, command...
  local name=$1
  shift
  if "$@"; then count "$name" 1 0; else count "$name" 0 1; fi
}

# Formatting and lint.
mapfile -t cpp_files < <(git ls-files -co --exclude-standard 'desktop/*.cc' 'desktop/*.h' 'desktop/*.cpp' 'desktop/*.hpp' 'dwg-wasm/*.cc' 'dwg-wasm/*.h')
if [ "${#cpp_files[@]}" -gt 0 ]; then
  check "clang-format" clang-format --dry-run --Werror "${cpp_files[@]}"
fi
check "eslint" npx eslint .
check "prettier" npx prettier --check --log-level warn .

# Launcher units and executable tests, then the DWG library's units.
run_ctest() { # stage name, build folder
  local name=$1 dir=$2 line total bad
  (cd "$dir" && ctest --output-on-failure -j2) | tee "$B/test-results/$name.txt"
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$B/test-results/$name.txt" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    count "$name" $((total - bad)) "$bad"
  else
    count "$name" 0 1
  fi
}
[ -f "$B/desktop/CTestTestfile.cmake" ] && run_ctest ctest "$B/desktop"
[ -f "$B/dwg/CTestTestfile.cmake" ] && run_ctest ctest-dwg "$B/dwg"

# Fuzz targets of the launcher's request parser and zip reader, under AddressSanitizer and
# UndefinedBehaviorSanitizer: built with clang in a tree of their own and run for a bounded time
# each, from the committed seeds. One check: any crash, leak or undefined behaviour fails it.
fuzz_launcher() {
  local dir="$B/desktop-fuzz" seconds=${KORVADELO_FUZZ_SECONDS:-30} target log
  log="$B/test-results/fuzz-build.log"
  if ! { CC=clang CXX=clang++ cmake -S desktop -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVADELO_FUZZ=ON && cmake --build "$dir" -j"$(nproc)"; } >"$log" 2>&1; then
    tail -40 "$log"
    return 1
  fi
  for target in request zip; do
    mkdir -p "$dir/corpus-$target"
    log="$B/test-results/fuzz-$target.log"
    if ! "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="desktop/fuzz/$target.dict" \
      "$dir/corpus-$target" "desktop/fuzz/corpus/$target" >"$log" 2>&1; then
      tail -60 "$log"
      return 1
    fi
    echo "fuzz_$target: $(awk '/^stat::number_of_executed_units/ {print $2}' "$log") entradas en ${seconds}s, sin fallos"
  done
}
check "fuzz" fuzz_launcher

# The DWG reader under the same sanitizers, fed mutations of the sample drawings (cut to their
# first 64 KiB, where the headers, maps and first objects are) for a bounded time.
fuzz_dwg() {
  local dir="$B/dwg-fuzz" seconds=${KORVADELO_FUZZ_SECONDS:-30} log f
  log="$B/test-results/fuzz-dwg-build.log"
  if ! { CC=clang CXX=clang++ cmake -S dwg-wasm -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVADELO_DWG_FUZZ=ON && cmake --build "$dir" -j"$(nproc)"; } >"$log" 2>&1; then
    tail -40 "$log"
    return 1
  fi
  mkdir -p "$dir/corpus" "$dir/seeds"
  for f in tests/fixtures/dwg/*.dwg; do head -c 65536 "$f" >"$dir/seeds/$(basename "$f")"; done
  log="$B/test-results/fuzz-dwg.log"
  if ! "$dir/fuzz_dwg" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$dir/corpus" "$dir/seeds" >"$log" 2>&1; then
    tail -60 "$log"
    return 1
  fi
  echo "fuzz_dwg: $(awk '/^stat::number_of_executed_units/ {print $2}' "$log") entradas en ${seconds}s, sin fallos"
}
check "fuzz-dwg" fuzz_dwg

run_node_tests() { # stage name, folder, extra node options...
  local name=$1 dir=$2
  shift 2
  mapfile -t files < <(find "$dir" -name '*.test.js' | sort)
  [ "${#files[@]}" -gt 0 ] || return 0
  local tap="$B/test-results/$name.tap"
  node --test "$@" --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$tap" "${files[@]}"
  local status=$? p f
  p=$(grep -E '^# pass [0-9]+' "$tap" | tail -1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$tap" | tail -1 | awk '{print $3}')
  if [ -z "$p" ]; then count "$name" 0 1; return; fi
  if [ "$status" -ne 0 ] && [ "${f:-0}" -eq 0 ]; then f=1; fi
  count "$name" "$p" "${f:-0}"
}

run_node_tests unit tests/unit
run_node_tests e2e tests/e2e --test-concurrency=1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
