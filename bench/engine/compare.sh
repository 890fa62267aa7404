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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((r = 1; r <= rounds; ++r)); do
  for program in "$new"/bench_engine_*; do
    name=$(basename "$program")
    [ -x "$old/$name" ] || continue
    for side in old new; do
      dir=$old
      [ "$side" = new ] && dir=$new
      taskset -c "$core" "$dir/$name" --benchmark_min_time=0.15 --benchmark_format=json \
        >"$work/$side.$name.$r.json" 2>/dev/null
    done
  done
done
python3 - "$work" <<'PY'
import collections, glob, json, os, statistics, sys
times = collections.defaultdict(list)
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    side, prog = os.path.basename(path).split(".")[:2]
    for b in json.load(open(path))["benchmarks"]:
        times[(prog, b["name"], side)].append(b["real_time"])
for prog, name in sorted({(p, n) for p, n, _ in times}):
    o, w = times[(prog, name, "old")], times[(prog, name, "new")]
    if o and w:
        print(f"{prog:24s} {name:36s} old {statistics.median(o):12.3f} new {statistics.median(w):12.3f}"
              f"  new/old throughput {statistics.median(o) / statistics.median(w):.3f}")
PY
