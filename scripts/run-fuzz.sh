#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ and runs each one for a bounded time over its seed corpus
# (fuzz/corpus/<name>/), then prints each one's executions a second. The targets live in the
# test tree (build/test, clang with the sanitizers, optimised as cmake/Toolchain.cmake says),
# beside the test programs and from the same compile of the libraries; a missing test tree is
# configured as `make test` does. Exits non-zero when a target crashes.
#
#   scripts/run-fuzz.sh [seconds per target] [target name ...]
#   FUZZ_SECONDS (default 20), FUZZ_JOBS (build jobs, default 4), FUZZ_RUNS (targets run at once,
#   default the number of cores), FUZZ_BUILD_DIR (default build/test), FUZZ_MIN_RATE (the
#   executions a second below which a target is marked in the closing table, default 200),
#   FUZZ_BUILD=0 (run the targets as they are built)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-20}}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD_DIR:-$root/build/test}
jobs=${FUZZ_JOBS:-4}

case "$seconds" in
  ''|*[!0-9]*) echo "run-fuzz.sh: the time per target must be a whole number of seconds" >&2; exit 2 ;;
esac

if [ ! -f "$build/CMakeCache.txt" ] && [ "$build" = "$root/build/test" ]; then
  make -C "$root" --no-print-directory test-tree
fi
if ! grep -q '^VELMOR_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "run-fuzz.sh: $build is not a tree with the fuzz targets (configure it with clang and" \
       "-DVELMOR_SANITIZE=ON, as make test does)" >&2
  exit 2
fi
# FUZZ_BUILD=0: the targets are built already (another build of the tree may be running).
[ "${FUZZ_BUILD:-1}" = 0 ] || cmake --build "$build" --target fuzz_targets -j "$jobs"

if [ $# -gt 0 ]; then
  targets=()
  for name in "$@"; do targets+=("$build/bin/fuzz_$name"); done
else
  targets=("$build"/bin/fuzz_*)
fi

# Targets run side by side, FUZZ_RUNS at a time (default: the number of cores); each one's output
# goes to a log in the build tree, which is printed when the target fails.
runs=${FUZZ_RUNS:-$(nproc)}
logs="$build/fuzz/logs"
mkdir -p "$logs"

run_one() {
  local target=$1 name seeds work artifacts
  name=$(basename "$target"); name=${name#fuzz_}
  seeds="$root/fuzz/corpus/$name"
  # New inputs go to a working corpus in the build tree, never into the seed folder.
  work="$build/fuzz/corpus/$name"
  artifacts="$build/fuzz/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  local corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  rm -f "$logs/$name.failed" "$logs/$name.rate"
  # Options of single targets.
  # mapengine_route, gpx: each input reaches thousands of edges (a route search; six readings of
  # the document), and libFuzzer's entropic bookkeeping of rare features (not trimmed in a run
  # this short) then cost half of the route target's time and a sixth of the other's; without it
  # they run more inputs and reach as much or more in the same time.
  # mapgen_tides: libtcd writes no harmonics file under 71 KB (its name tables have fixed sizes),
  # so at the usual length every input was a cut file; and the reading child's end on a damaged
  # file (libtcd's own faults, which the sanitizer reports there) started the symbolizer over
  # this whole program every time. A failure's stack is then printed without names: run the
  # target on the saved input to have them. Each such end forks a new child, whose cost grows
  # with the memory the process holds: the sanitizer keeps 16 MB of freed memory (not 256 MB)
  # to catch a use after free, still many inputs' worth; a fifth to two thirds more inputs.
  # Every target: the sanitizer records no stack of each allocation and free (an unwind for
  # every malloc, up to a third of a target's time: the route search, the GPX readings, the DEM
  # tiles); a failure's report then names where it happened but not where the memory was
  # allocated or freed: run the target on the saved input to have those too. ASAN_OPTIONS set
  # by the caller comes after, and wins.
  local options=() sanitizer="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  case "$name" in
    mapengine_route|gpx) options=(-entropic=0) ;;
    mapgen_tides)
      options=(-max_len=131072)
      sanitizer="symbolize=0:quarantine_size_mb=16:$sanitizer"
      ;;
  esac
  # -print_funcs=0: no "NEW_FUNC" lines, whose symbolizer (started at the first new function)
  # costs seconds of a short run; the inputs and what they reach are the same.
  if ASAN_OPTIONS="$sanitizer" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_funcs=0 \
       -print_final_stats=1 ${options[@]+"${options[@]}"} -artifact_prefix="$artifacts/" "${corpora[@]}" > "$logs/$name.log" 2>&1; then
    # libFuzzer's final statistics: executions in all and per second.
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$name.log" | tail -n 1)
    echo "${rate:-0} ${runs:-0}" > "$logs/$name.rate"
    echo "== fuzz_$name: ${seconds} s, no failure, ${runs:-?} executions, ${rate:-?} a second"
  else
    echo "== fuzz_$name: FAILED; the input is in $artifacts/, the log in $logs/$name.log (run $target on the input for the allocation stacks)"
    tail -n 60 "$logs/$name.log"
    : > "$logs/$name.failed"
  fi
}

for target in "${targets[@]}"; do
  [ -x "$target" ] || { echo "run-fuzz.sh: no fuzz target $target" >&2; exit 2; }
done

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$runs" ]; do wait -n || true; done
  run_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target"); name=${name#fuzz_}
  [ -e "$logs/$name.failed" ] && failed+=("$name")
done

# The execution rates side by side, slowest first; a target below FUZZ_MIN_RATE (default 200)
# executions a second is marked (it finds little in a short run).
min_rate=${FUZZ_MIN_RATE:-200}
echo "run-fuzz.sh: executions a second per target (slowest first; goal ${min_rate}):"
for target in "${targets[@]}"; do
  name=$(basename "$target"); name=${name#fuzz_}
  [ -e "$logs/$name.rate" ] && echo "$(cat "$logs/$name.rate") $name"
done | sort -n | while read -r rate runs name; do
  mark=""
  [ "$rate" -lt "$min_rate" ] && mark="  (below ${min_rate})"
  printf '  %-32s %8s/s %10s executions%s\n' "fuzz_$name" "$rate" "$runs" "$mark"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzz.sh: failing targets: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzz.sh: every target ran ${seconds} s without a failure"
