#!/bin/bash
# make run (scripts/run-demo.sh) on a scratch tree whose Tarvik is a stand-in that stores a
# preference where Tarvik would (the user hive of the environment it is started with) and notes
# the products of its machine hive. A demo product older than velmor-demo, or one that no longer
# opens, is made again; the preference comes through, and the demo stays listed.
#
# usage: run-demo-refresh-test.sh VELMOR_DEMO VELMOR_REG RUN_DEMO_SCRIPT
set -u
demo_program=$1 reg=$2 script=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/tree/bin" "$scratch/home"
ln -s "$demo_program" "$scratch/tree/bin/velmor-demo"
cat > "$scratch/tree/bin/Tarvik" <<STUB
#!/bin/bash
[ "\$1" = /Sim ] || exit 3
printf '[Software\\\\Velmor\\\\Tarvik\\\\Settings]\\n"Detail" = dword:2\\n' > "$scratch/prefs.txt"
"$reg" import --hive user "$scratch/prefs.txt" || exit 4
"$reg" export --hive machine > "$scratch/machine.txt" || exit 5
STUB
chmod +x "$scratch/tree/bin/Tarvik"
unset VELMOR_REGISTRY_DIR VELMOR_MACHINE_REGISTRY_DIR DISPLAY WAYLAND_DISPLAY
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
demo=$scratch/tree/demo

run() {
    rm -f "$scratch/machine.txt"
    bash "$script" "$scratch/tree" >"$scratch/run.log" 2>&1 || fail "$1: make run failed: $(cat "$scratch/run.log")"
    grep -q 'Velmor Demo Map' "$scratch/machine.txt" || fail "$1: Tarvik's machine settings do not list the demo product"
}
user_settings() { "$reg" export --hive user 'Software\Velmor\Tarvik\Settings' 2>/dev/null; }

run "the first start"
"$demo_program" check "$demo" || fail "the demo made by the first start does not open"
user_settings | grep -q '"Detail" = dword:' || fail "Tarvik's preference is not in the user's own settings"

# Older than velmor-demo: made again, the preference kept.
touch -d '2001-01-01 00:00' "$demo/registry/machine-registry.db"
printf '[Software\\Velmor\\Tarvik\\Settings]\n"Detail" = dword:1\n' > "$scratch/user.txt"
"$reg" import --hive user "$scratch/user.txt" || fail "changing the preference"
bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the refresh of a stale demo"
[ "$demo/registry/machine-registry.db" -nt "$scratch/user.txt" ] || fail "a demo older than velmor-demo was not made again"
user_settings | grep -q '"Detail" = dword:1$' || fail "the preference was lost when the demo was made again: $(user_settings)"

# A demo that does not open any more (its map image gone): made again.
rm -f "$demo"/product/maps/*.img
run "a broken demo"
"$demo_program" check "$demo" || fail "a demo that did not open was not made again"

# Up to date: left alone.
stamp=$(stat -c %Y.%i "$demo/registry/machine-registry.db")
bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the refresh of a current demo"
[ "$stamp" = "$(stat -c %Y.%i "$demo/registry/machine-registry.db")" ] || fail "a current demo was made again"
# With VELMOR_REGISTRY_DIR set, Tarvik still reads the run folder's machine settings (both
# products) and nothing is registered in that folder.
export VELMOR_REGISTRY_DIR=$scratch/shared
mkdir -p "$VELMOR_REGISTRY_DIR"
run "VELMOR_REGISTRY_DIR set"
[ ! -e "$VELMOR_REGISTRY_DIR/machine-registry.db" ] || fail "make run wrote machine settings into VELMOR_REGISTRY_DIR"
grep -q 'VELMOR_REGISTRY_DIR' "$scratch/run.log" || fail "make run did not say that VELMOR_REGISTRY_DIR is not used"
unset VELMOR_REGISTRY_DIR
echo "PASS"
