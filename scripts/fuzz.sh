#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz/ (or $DISKORA_FUZZ_BUILD) and runs each for the
# given number of seconds, then prints each target's runs and findings.
#
#   bash scripts/fuzz.sh [seconds per target, default 20] [target...]
#
# Targets run $DISKORA_FUZZ_JOBS at a time (default 4). Each keeps a working
# corpus in build-fuzz/fuzz/work/<target>/, seeded from fuzz/corpus/ and from
# generated files, so a later run goes on where the last one stopped; inputs
# that crash or break a property land in build-fuzz/fuzz/findings/<target>/.
# The exit status is 1 when any target has a finding.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="${DISKORA_FUZZ_BUILD:-$here/build-fuzz}"
parallel="${DISKORA_FUZZ_JOBS:-4}"

bash "$here/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDISKORA_FUZZ=ON >/dev/null
cmake --build "$build" -j "${DISKORA_JOBS:-$(nproc)}" --target fuzzers >/dev/null

out="$build/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$out"/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$(basename "$t")")
  done
fi

# Generated seeds: tables made by the engine, compiled resource blocks and
# dialog templates of the seed scripts, a small shared library.
gen="$out/generated"
rm -rf "$gen"
mkdir -p "$gen"/{table,resource_block,library,scratch} "$out/logs"
"$out/make_table_seeds" "$gen/scratch" "$gen/table" || echo "fuzz.sh: no generated table seeds" >&2
for rc in "$here"/fuzz/corpus/rc_script/*.rc; do
  (cd "$here/tests/runtime/fixtures" &&
    "$build/bin/diskora-rc" --binary "$gen/resource_block/$(basename "$rc" .rc).bin" "$rc" 2>/dev/null) || true
done
printf 'int diskora_seed(void) { return 1; }\n' | cc -shared -fPIC -x c -o "$gen/library/seed.so" - 2>/dev/null || true

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/cmake/lsan.supp:print_suppressions=0"
export DISKORA_BACKEND=headless DISKORA_AUDIO=null

run_one() {
  local t="$1" short="${1#fuzz_}"
  local work="$out/work/$t" found="$out/findings/$t"
  mkdir -p "$work" "$found"
  local seeds=("$work")
  [ -d "$here/fuzz/corpus/$short" ] && seeds+=("$here/fuzz/corpus/$short")
  [ -d "$gen/$short" ] && seeds+=("$gen/$short")
  (cd "$out" && "./$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$found/" "${seeds[@]}") >"$out/logs/$t.log" 2>&1 || true
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
printf '%-24s %12s %9s\n' target runs findings
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log" | tail -1)
  findings=$(find "$out/findings/$t" -type f | wc -l)
  printf '%-24s %12s %9s\n' "$t" "${runs:-?}" "$findings"
  if [ "$findings" -gt 0 ] || [ -z "$runs" ]; then
    status=1
    echo "  see $out/logs/$t.log and $out/findings/$t/" >&2
  fi
done
exit $status
