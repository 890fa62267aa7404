#!/usr/bin/env bash
# Function lengths of a source tree, from universal-ctags' function tags (length = last line - first
# line + 1): the number of functions, the median, the 90th percentile, the share over 50 lines and
# every function over the limit (default 150 lines), longest first.
#
#   scripts/function-lengths.sh [DIR] [LIMIT]   (default src/ and 150)
#
# Needs universal-ctags (apt-get install universal-ctags); exuberant ctags knows no end lines.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-src}
cd "$root"
limit=${2:-150}
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "function-lengths.sh: universal-ctags is needed (apt-get install universal-ctags)" >&2
  exit 2
fi
ctags -R --languages=C,C++ --fields=+ne -x --_xformat='%{line} %{end} %N %F' --kinds-c++=f --kinds-c=f "$dir" 2>/dev/null |
python3 -c '
import sys
limit = int(sys.argv[1])
rows = []
for line in sys.stdin:
    parts = line.split(None, 3)
    if len(parts) < 4 or not parts[0].isdigit() or not parts[1].isdigit():
        continue  # a declaration without a body carries no end line
    rows.append((int(parts[1]) - int(parts[0]) + 1, parts[2], parts[3].strip()))
if not rows:
    sys.exit("function-lengths.sh: no functions found")
lengths = sorted(r[0] for r in rows)
n = len(lengths)
def pct(p):
    # nearest rank
    k = max(1, -(-p * n // 100))
    return lengths[k - 1]
over50 = sum(1 for x in lengths if x > 50)
long = sorted((r for r in rows if r[0] > limit), reverse=True)
print(f"functions {n}  median {pct(50)}  p90 {pct(90)}  over 50 lines {over50} ({100.0 * over50 / n:.2f} %)")
print(f"over {limit} lines: {len(long)}")
for length, name, path in long:
    print(f"  {length:5d}  {name}  {path}")
' "$limit"
