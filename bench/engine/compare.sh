#!/usr/bin/env bash
# Old and new engine benchmarks in the same run: the bench_engine_* programs of two release
# trees run alternately on one core, ROUNDS times each, and the ratio of the medians printed
# per benchmark as new over old throughput (old time / new time; above 1 the new is faster).
#
#   bench/engine/compare.sh OLD_BENCH_DIR NEW_BENCH_DIR [ROUNDS] [CORE]
#
# Build the old tree from another commit in a separate folder, e.g.
#   git archive 9ea8c1e | tar -x -C /tmp/old && cmake -S /tmp/old -B /tmp/old/build -G Ninja \
#     -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_BENCH=ON && ninja -C /tmp/old/build bench_engine_decode ...
set -euo pipefail
old=${1:?old bench folder}
new=${2:?new bench folder}
rounds=${3:-6}
core=${4:-0}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((r = 1; r <= rounds; ++r)); do
  for program in "$new"/bench_engine_*; do
    name=$(basename "$program")
    [ -x "$old/$name" ] || continue
    for side in old new; do
      dir=$old
      [ "$side" = new ] && dir=$new
      taskset -c "$core" "$dir/$name" --benchmark_min_time=0.15 --benchmark_format=csv 2>/dev/null |
        awk -F, -v side="$side" -v prog="$name" 'NR > 1 {gsub(/"/, "", $1); print side "," prog "," $1 "," $3}' >>"$out"
    done
  done
done
python3 - "$out" <<'PY'
import collections, statistics, sys
times = collections.defaultdict(list)
for line in open(sys.argv[1]):
    side, prog, name, t = line.strip().split(",")
    times[(prog, name, side)].append(float(t))
for prog, name in sorted({(p, n) for p, n, _ in times}):
    o, w = times[(prog, name, "old")], times[(prog, name, "new")]
    if o and w:
        print(f"{prog:28s} {name:32s} old {statistics.median(o):12.3f} new {statistics.median(w):12.3f}"
              f"  new/old throughput {statistics.median(o) / statistics.median(w):.3f}")
PY
