#!/bin/bash
# make try-updates: Help > Check for Updates end to end, on this machine only.
#
# usage: scripts/try-updates.sh RELEASE_TREE UPDATES_TREE [JOBS] [--prepare-only]
#
# The stand-in update server of velmor-demo (RELEASE_TREE/bin/velmor-demo update-server) makes a
# release key, a test certificate authority and a signed stand-in installer in
# UPDATES_TREE/server once. UPDATES_TREE is a build tree of its own configured with that key, so
# that its Tarvik can check and install the stand-in's updates (the release tree stays without a
# key). The server runs on 127.0.0.1 while Tarvik runs and is ended with it. Tarvik's machine
# settings are UPDATES_TREE/registry: the demo town of make run and the server's address. The
# stand-in installer only writes what it was started with to UPDATES_TREE/server/installed.
set -u
release=$(cd "$1" && pwd) || exit 1
mkdir -p "$2" || exit 1
updates=$(cd "$2" && pwd) || exit 1
jobs=${3:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
server_dir=$updates/server
registry=$updates/registry
demo_program=$release/bin/velmor-demo
mkdir -p "$server_dir" "$registry"

# The demo town, made as make run makes it, gives this Tarvik a product.
bash "$here/scripts/run-demo.sh" "$release" --refresh-only || exit 1
[ -f "$registry/machine-registry.db" ] || cp "$release/demo/registry/machine-registry.db" "$registry/" || exit 1

# A first, short run of the server makes its keys and prints the release key to configure with.
key=$(VELMOR_MACHINE_REGISTRY_DIR=$registry "$demo_program" update-server "$server_dir" --seconds 1 |
    sed -n 's/.*-DVELMOR_UPDATE_PUBLIC_KEY=\([0-9a-f]\{64\}\).*/\1/p')
[ -n "$key" ] || { echo "velmor-demo update-server did not make a release key in $server_dir (is openssl installed?)"; exit 1; }

configured=$(sed -n 's/^VELMOR_UPDATE_PUBLIC_KEY:STRING=//p' "$updates/CMakeCache.txt" 2>/dev/null)
if [ "$configured" != "$key" ]; then
    cmake -S "$here" -B "$updates" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF \
        -DVELMOR_UPDATE_PUBLIC_KEY="$key" >"$updates/configure.log" 2>&1 ||
        { tail -20 "$updates/configure.log"; exit 1; }
fi
cmake --build "$updates" -j "$jobs" --target Tarvik tarvik_lang || exit 1
[ "${4:-}" = "--prepare-only" ] && exit 0

log=$updates/server.log
VELMOR_MACHINE_REGISTRY_DIR=$registry "$demo_program" update-server "$server_dir" ${UPDATE_SERVER_OPTIONS:-} >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
    grep -q '^Update server on' "$log" && break
    sleep 0.1
done
grep -q '^Update server on' "$log" || { cat "$log"; exit 1; }
sed -n 's/^Update server on \(.*\) (.*/Stand-in update server on \1: in Tarvik, choose Help > Check for Updates./p' "$log"
echo "  offers: $(sed -n 's/^  offers: *//p' "$log"); what the stand-in installer was started with: $server_dir/installed"
SSL_CERT_FILE=$server_dir/ca.pem VELMOR_MACHINE_REGISTRY_DIR=$registry "$updates/bin/Tarvik" /Sim
