#!/usr/bin/env bash
# What a build tree cost to compile, from ninja's log (.ninja_log): the compile minutes in all, per
# library (object files grouped by the target that builds them), per thousand lines of code, and the
# ten most expensive files. Every compile counts once (the latest one when a file was compiled more
# than once). Ninja records the time each compile ran, so the figures are the CPU time of a cold
# build only when the machine was otherwise idle and the compiler cache was off:
#
#   rm -rf build/test && CCACHE_DISABLE=1 make test      (or: cmake --build build/test after configuring)
#   scripts/build-cost.sh build/test
#
#   scripts/build-cost.sh [BUILD_DIR]   (default build/test)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/test}
if [ ! -f "$build/.ninja_log" ]; then
  echo "build-cost.sh: no ninja log in $build (build the tree with Ninja first)" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$source_dir" ] || source_dir=$root
# A tree of a project below the source tree (an older separate fuzz tree): its lines are those of
# the whole source tree.
while [ ! -d "$source_dir/src" ] && [ "$source_dir" != / ]; do source_dir=$(dirname "$source_dir"); done
[ -d "$source_dir/src" ] || source_dir=$root

exec python3 - "$build" "$source_dir" <<'EOF'
import os, re, sys

build, source = sys.argv[1], sys.argv[2]

# Latest entry per output; a line is: start end mtime output hash (milliseconds).
edges = {}
with open(os.path.join(build, ".ninja_log"), encoding="utf-8", errors="replace") as log:
    for line in log:
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 5:
            continue
        start, end, output = int(fields[0]), int(fields[1]), fields[3]
        edges[output] = (end - start) / 1000.0

object_re = re.compile(r"^(?:(.*)/)?CMakeFiles/([^/]+)\.dir/(.+)\.(o|pch|gch)$")

def count_lines(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n")
    except OSError:
        return 0

def sources_of(build_dir, target, rel):
    """The source files one object file compiled: the unity batch's members or the file itself."""
    if rel.endswith((".hxx", ".cxx")) and ("Unity/" in rel or "cmake_pch" in rel):
        path = os.path.join(build, build_dir, "CMakeFiles", target + ".dir", rel)
        if "cmake_pch" in rel:
            return []
        members = []
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = re.match(r'\s*#include\s+"(.+)"', line)
                    if m:
                        members.append(m.group(1))
        except OSError:
            pass
        return members
    # The object path mirrors the source path below the target's folder; "__" stands for "..".
    parts = ["" if p == "__" else p for p in rel.split("/")]
    rel_path = "/".join(".." if p == "" else p for p in parts)
    candidate = os.path.normpath(os.path.join(source, build_dir, rel_path))
    if os.path.exists(candidate):
        return [candidate]
    generated = os.path.normpath(os.path.join(build, build_dir, rel_path))
    return [generated] if os.path.exists(generated) else []

per_target = {}
files = []
total = 0.0
for output, seconds in edges.items():
    m = object_re.match(output)
    if not m:
        continue
    build_dir, target, rel = m.group(1) or "", m.group(2), m.group(3)
    members = sources_of(build_dir, target, rel)
    lines = sum(count_lines(p) for p in members)
    entry = per_target.setdefault(target, [0.0, 0, 0])
    entry[0] += seconds
    entry[1] += 1
    entry[2] += lines
    total += seconds
    if "cmake_pch" in rel:
        name = f"{target}: precompiled header"
    elif "Unity/" in rel:
        shown = ", ".join(os.path.basename(p) for p in members[:4])
        more = f", ... ({len(members)} files)" if len(members) > 4 else ""
        name = f"{target}: {os.path.basename(rel)} [{shown}{more}]"
    else:
        name = f"{target}: {rel}"
    files.append((seconds, name))

if not files:
    print(f"build-cost.sh: the ninja log of {build} holds no compiles", file=sys.stderr)
    sys.exit(2)

# Lines of code of the tree: every .cpp and .h of src, tests, tools, fuzz and bench.
kloc_lines = 0
for top in ("src", "tests", "tools", "fuzz", "bench"):
    for folder, _, names in os.walk(os.path.join(source, top)):
        for name in names:
            if name.endswith((".cpp", ".h")):
                kloc_lines += count_lines(os.path.join(folder, name))
kloc = kloc_lines / 1000.0

print(f"Build tree {build} (sources {source})")
print(f"Compile minutes in all: {total / 60:.1f} over {len(files)} compiles")
print(f"Lines of code (.cpp and .h of src, tests, tools, fuzz, bench): {kloc_lines}")
if kloc:
    print(f"Compile minutes per thousand lines: {total / 60 / kloc:.3f}")
print()
print(f"{'target':<28} {'minutes':>8} {'share':>6} {'compiles':>8} {'.cpp lines':>10} {'min/kLOC':>8}")
for target, (seconds, count, lines) in sorted(per_target.items(), key=lambda kv: -kv[1][0]):
    per_k = f"{seconds / 60 / (lines / 1000.0):8.3f}" if lines else f"{'':>8}"
    print(f"{target:<28} {seconds / 60:8.2f} {100 * seconds / total:5.1f}% {count:8d} {lines:10d} {per_k}")
print()
print("The ten most expensive compiles (seconds):")
for seconds, name in sorted(files, reverse=True)[:10]:
    print(f"{seconds:8.1f}  {name}")
EOF
