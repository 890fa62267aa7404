#!/bin/bash
# make run's demo refresh (scripts/run-demo.sh --refresh-only) on a scratch tree: a demo product
# older than velmor-demo, or one that no longer opens, is made again, and the user's settings
# (the user hive Tarvik reads under make run) come through unchanged.
#
# usage: run-demo-refresh-test.sh VELMOR_DEMO VELMOR_REG RUN_DEMO_SCRIPT
set -u
demo_program=$1 reg=$2 script=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/tree/bin" "$scratch/home"
ln -s "$demo_program" "$scratch/tree/bin/velmor-demo"
unset VELMOR_REGISTRY_DIR VELMOR_MACHINE_REGISTRY_DIR
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
demo=$scratch/tree/demo

# Preferences as Tarvik keeps them, before any demo exists.
printf '[Software\\Velmor\\Tarvik\\Settings]\n"Detail" = dword:2\n[Software\\Velmor\\Tarvik\\Settings\\Products\\7798785]\n"RestrictionMessage" = binary:00\n' \
    > "$scratch/prefs.txt"
"$reg" import --hive user "$scratch/prefs.txt" || fail "importing the preferences"
prefs_before=$("$reg" export --hive user) || fail "exporting the preferences"

bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the first refresh"
"$demo_program" check "$demo" || fail "the demo made by the first refresh does not open"

# Older than velmor-demo: made again.
touch -d '2001-01-01 00:00' "$demo/registry/machine-registry.db"
bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the refresh of a stale demo"
[ "$demo/registry/machine-registry.db" -nt "$scratch/prefs.txt" ] || fail "a demo older than velmor-demo was not made again"

# A demo that does not open any more (its map image gone): made again.
rm -f "$demo"/product/maps/*.img
bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the refresh of a broken demo"
"$demo_program" check "$demo" || fail "a demo that did not open was not made again"

# Up to date: left alone.
stamp=$(stat -c %Y.%i "$demo/registry/machine-registry.db")
bash "$script" "$scratch/tree" --refresh-only >/dev/null || fail "the refresh of a current demo"
[ "$stamp" = "$(stat -c %Y.%i "$demo/registry/machine-registry.db")" ] || fail "a current demo was made again"

prefs_after=$("$reg" export --hive user) || fail "exporting the preferences afterwards"
[ "$prefs_before" = "$prefs_after" ] || fail "the user's preferences changed: before
$prefs_before
after
$prefs_after"
case $prefs_after in *'"Detail" = dword:'*) ;; *) fail "the preference Detail is gone" ;; esac
echo "PASS"
