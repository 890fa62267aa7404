#!/bin/bash
# make run's first start (scripts/run-demo.sh) on a scratch tree with the real velmor-demo,
# velmor-mapgen and velmor-reg and a stand-in Tarvik that notes the settings it is started with:
# the Liechtenstein map of data/osm is made and installed beside the demo town, the first start
# chooses it with the vessel in Vaduz, a later start keeps what the user changed, and a newer
# velmor-mapgen makes the map again. On the map made, "Städtle 43" is found and a route from the
# vessel's start to it has the length Routino (an independent router) gives on the same extract.
#
# usage: run-demo-first-start-test.sh VELMOR_DEMO VELMOR_MAPGEN VELMOR_REG RUN_DEMO_SCRIPT
set -u
demo_program=$1 mapgen=$2 reg=$3 script=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/tree/bin" "$scratch/home"
ln -s "$demo_program" "$scratch/tree/bin/velmor-demo"
cp "$mapgen" "$scratch/tree/bin/velmor-mapgen"
ln -s "$reg" "$scratch/tree/bin/velmor-reg"
cat > "$scratch/tree/bin/Tarvik" <<STUB
#!/bin/bash
[ "\$1" = /Sim ] || exit 3
"$reg" export --hive machine > "$scratch/machine.txt" || exit 5
"$reg" export --hive user > "$scratch/user.txt" || exit 6
STUB
chmod +x "$scratch/tree/bin/Tarvik"
unset VELMOR_REGISTRY_DIR VELMOR_MACHINE_REGISTRY_DIR DISPLAY WAYLAND_DISPLAY
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
map=$scratch/tree/liechtenstein

run() {
    bash "$script" "$scratch/tree" >"$scratch/run.log" 2>&1 || fail "$1: make run failed: $(cat "$scratch/run.log")"
}
# The value named $1 in the user's settings as Tarvik was started with them.
user_value() { grep "^\"$1\" = " "$scratch/user.txt"; }

run "the first start"
for product in 'Software\\Velmor\\Dovenhall\\Products\\Liechtenstein]' 'Software\\Velmor\\Dovenhall\\Products\\Velmor Demo Map]'; do
    grep -qF "[${product//\\\\/\\}" "$scratch/machine.txt" || fail "Tarvik's machine settings do not list $product: $(cat "$scratch/machine.txt")"
done
# 47.1415 N 9.5215 E in semicircles (x 2^31 / 180): 562420002 = 0x2185d922, 113595919 = 0x06c5560f,
# stored little-endian.
user_value LastPosition | grep -q 'binary:22 d9 85 21 0f 56 c5 06$' || fail "the vessel does not start in Vaduz: $(user_value LastPosition)"
user_value MRUProduct | grep -q 'dword:0x00780001$\|dword:7864321$' || fail "Liechtenstein is not chosen: $(user_value MRUProduct)"

# What the user changed stays: the next start does not put the vessel back.
printf '[Software\\Velmor\\Tarvik\\Settings\\Navigation]\n"LastPosition" = binary:00 00 00 20 00 00 00 04\n' >"$scratch/moved.txt"
"$reg" import --hive user "$scratch/moved.txt" || fail "moving the vessel"
run "a later start"
user_value LastPosition | grep -q 'binary:00 00 00 20 00 00 00 04$' || fail "a later start moved the vessel: $(user_value LastPosition)"

# A newer velmor-mapgen makes the map again; an up-to-date one leaves it.
stamp=$(stat -c %Y.%i "$map/registry/machine-registry.db")
run "a start with the map up to date"
[ "$stamp" = "$(stat -c %Y.%i "$map/registry/machine-registry.db")" ] || fail "an up-to-date map was made again"
touch -d '2001-01-01 00:00' "$map/registry/machine-registry.db"
run "a start after velmor-mapgen changed"
[ "$map/registry/machine-registry.db" -nt "$scratch/tree/bin/velmor-mapgen" ] || fail "a map older than velmor-mapgen was not made again"
# Machine settings that list the demo alone (left by a start whose registration went elsewhere),
# newer than both products: Liechtenstein is registered in them again.
cp "$scratch/tree/demo/registry/machine-registry.db" "$scratch/tree/run/registry/machine-registry.db"
run "a start with Liechtenstein missing from the machine settings"
grep -qF '[Software\Velmor\Dovenhall\Products\Liechtenstein]' "$scratch/machine.txt" ||
    fail "Liechtenstein missing from the machine settings was not registered again: $(cat "$scratch/machine.txt")"

# Finding and routing on the map make run opens.
found=$("$demo_program" find "$map" address Städtle 43) || fail "find failed"
read -r lat lon <<<"$(printf '%s\n' "$found" | sed -n '1s/^Städtle 43  at \([0-9.]*\) \([0-9.]*\).*/\1 \2/p')"
[ -n "${lat:-}" ] || fail "Städtle 43 is not found: $found"
route=$("$demo_program" route "$map" 47.1415 9.5215 "$lat" "$lon" --shortest) || fail "no route to Städtle 43: $route"
km=$(printf '%s\n' "$route" | sed -n 's/^Route: \([0-9.]*\) km.*/\1/p')
[ -n "$km" ] || fail "no route length in: $route"
if command -v planetsplitter >/dev/null && command -v routino-router >/dev/null && [ -f /usr/share/routino/profiles.xml ]; then
    extract=$(cd "$(dirname "$script")/.." && pwd)/data/osm/liechtenstein-2013-08-03.osm.pbf
    mkdir -p "$scratch/routino"
    (cd "$scratch/routino" && planetsplitter --dir=. --prefix=li "$extract" >split.log 2>&1 &&
        routino-router --dir=. --prefix=li --profiles=/usr/share/routino/profiles.xml \
            --translations=/usr/share/routino/translations.xml --transport=motorcar --shortest \
            --lat1=47.1415 --lon1=9.5215 --lat2="$lat" --lon2="$lon" --output-text --quiet) || fail "Routino failed"
    # The sum of the section distances (the total column has one decimal only).
    reference=$(awk -F'\t' '/^ *[0-9]/ {d = $3; sub(/ *km/, "", d); total += d} END {print total + 0}' "$scratch/routino/shortest.txt")
    awk -v a="$km" -v b="$reference" 'BEGIN { exit !(b > 0 && a > b * 0.85 && a < b * 1.15) }' ||
        fail "the route to Städtle 43 is $km km, Routino's $reference km"
    echo "route to Städtle 43: $km km, Routino $reference km"
else
    echo "Routino is not installed (Debian package routino): the route's length is not compared"
fi
echo "PASS"
