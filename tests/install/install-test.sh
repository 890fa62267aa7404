#!/usr/bin/env bash
# The suite installed as a user gets it: `cmake --install` of a build tree into a staging root,
# then the installed programs run from that prefix alone (no build tree beside them): Tarvik to
# its first map on the demo product, velmor-mapgen on the shared Liechtenstein extract (when
# ../shared is there) and velmor-demo's route on what it made. Then the Debian package of the
# same tree: its files, its dependencies, lintian's errors when lintian is installed.
#
#   install-test.sh BUILD_TREE SOURCE_TREE
set -u

build=${1:?the build tree}
source=${2:?the source tree}

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
prefix="$work/root/usr"

for file in bin/Tarvik bin/Moravel bin/velmor-mapgen bin/velmor-mapgen-dem bin/velmor-demo bin/velmor-reg libexec/velmor/quaverel \
    share/velmor/Tarvik_LANG.res share/velmor/Moravel_LANG.res share/applications/tarvik.desktop \
    share/applications/moravel.desktop share/icons/hicolor/scalable/apps/tarvik.svg \
    share/icons/hicolor/scalable/apps/moravel.svg share/doc/velmor/README.md share/doc/velmor/copyright; do
    [ -e "$prefix/$file" ] || fail "the installation has no $file"
done
for program in Tarvik Moravel velmor-mapgen velmor-mapgen-dem velmor-demo velmor-reg; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed as a program"
done
# The language files belong to share/, not beside the programs.
[ ! -e "$prefix/bin/Tarvik_LANG.res" ] || fail "the language file was installed beside the program"
if [ -d "$build/bin/VOICE" ]; then
    ls "$prefix/share/velmor/VOICE/AMERICAN ENG" 2>/dev/null | grep -qi '\.wav$' || fail "the voice files are not installed"
    [ ! -e "$prefix/share/velmor/VOICE/AMERICAN ENG/.made" ] || fail "the build's stamp was installed"
fi
if command -v help2man >/dev/null 2>&1; then
    for tool in Tarvik Moravel velmor-mapgen velmor-demo velmor-reg; do
        page="$prefix/share/man/man1/$tool.1.gz"
        [ -f "$page" ] || fail "no manual page for $tool"
        zcat "$page" | grep -q '^\.SH' || fail "the manual page of $tool has no sections"
    done
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$prefix/share/applications/tarvik.desktop" "$prefix/share/applications/moravel.desktop" ||
        fail "a desktop entry is not valid"
fi

# Each tool says its version and its usage on standard output, with the exit status 0.
for tool in velmor-mapgen velmor-demo velmor-reg; do
    version=$("$prefix/bin/$tool" --version) || fail "$tool --version failed"
    [[ $version == "$tool "[0-9]* ]] || fail "$tool --version said: $version"
    "$prefix/bin/$tool" --help | grep -q "usage" || fail "$tool --help printed no usage"
done

# A user of their own: settings, data and runtime folders of a fresh home.
home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
user_env=(env -u TARVIK_SNAPSHOT -u VELMOR_REGISTRY_DIR HOME="$home" XDG_CONFIG_HOME="$home/config"
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" TARVIK_INSTANCE_DIR="$home/instance")

"${user_env[@]}" "$prefix/bin/velmor-demo" make "$work/demo" >"$work/demo.log" 2>&1 ||
    { cat "$work/demo.log" >&2; fail "the installed velmor-demo could not make the demo product"; }
"${user_env[@]}" VELMOR_REGISTRY_DIR="$work/demo/registry" QT_QPA_PLATFORM=offscreen TARVIK_SKIP_CAUTION=1 \
    TARVIK_QUIET_MESSAGES=1 TARVIK_REPORT_START=exit timeout 120 "$prefix/bin/Tarvik" >"$work/tarvik.log" 2>&1 ||
    { cat "$work/tarvik.log" >&2; fail "the installed Tarvik did not run to its first map"; }
grep -q '^first-map-ms ' "$work/tarvik.log" || { cat "$work/tarvik.log" >&2; fail "the installed Tarvik drew no first map"; }

# Without its language file the installed Tarvik says which file is missing and ends.
mv "$prefix/share/velmor/Tarvik_LANG.res" "$work/Tarvik_LANG.res"
"${user_env[@]}" QT_QPA_PLATFORM=offscreen TARVIK_SKIP_CAUTION=1 TARVIK_QUIET_MESSAGES=1 timeout 60 \
    "$prefix/bin/Tarvik" >"$work/missing.log" 2>&1 && fail "Tarvik started without its language file"
grep -q "Tarvik_LANG" "$work/missing.log" || { cat "$work/missing.log" >&2; fail "the missing language file was not named"; }
mv "$work/Tarvik_LANG.res" "$prefix/share/velmor/Tarvik_LANG.res"

extract=""
for candidate in "$source/data/osm/liechtenstein-2013-08-03.osm.pbf" "$source/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf"; do
    [ -f "$candidate" ] && extract=$candidate && break
done
if [ -n "$extract" ]; then
    "${user_env[@]}" "$prefix/bin/velmor-mapgen" "$extract" "$work/li" >"$work/mapgen.log" 2>&1 ||
        { cat "$work/mapgen.log" >&2; fail "the installed velmor-mapgen failed on the Liechtenstein extract"; }
    # Schaan to Triesen, through Vaduz.
    "${user_env[@]}" "$prefix/bin/velmor-demo" route "$work/li" 47.1650 9.5090 47.1070 9.5250 >"$work/route.log" 2>&1 ||
        { cat "$work/route.log" >&2; fail "the installed velmor-demo found no route on the product it made"; }
    grep -q -i "km" "$work/route.log" || { cat "$work/route.log" >&2; fail "the route printed no length"; }
    # --dem: the installed velmor-mapgen starts the raster reader installed beside it (the
    # Luxembourg raster does not reach Liechtenstein: nothing is added, but it is read).
    raster=""
    for candidate in "$source/data/dem/terra-luxembourg-elev-30s.tif" "$source/../shared/data/dem/terra-luxembourg-elev-30s.tif"; do
        [ -f "$candidate" ] && raster=$candidate && break
    done
    if [ -n "$raster" ]; then
        "${user_env[@]}" "$prefix/bin/velmor-mapgen" --dem "$raster" "$extract" "$work/li-dem" >"$work/mapgen-dem.log" 2>&1 ||
            { cat "$work/mapgen-dem.log" >&2; fail "the installed velmor-mapgen could not read a raster with --dem"; }
        grep -q "holds no elevation inside the extract" "$work/mapgen-dem.log" ||
            { cat "$work/mapgen-dem.log" >&2; fail "the installed velmor-mapgen did not read the raster"; }
    else
        echo "skipped: the installed velmor-mapgen with --dem (no elevation raster of ../shared)"
    fi
else
    echo "skipped: the installed velmor-mapgen on the Liechtenstein extract (../shared is absent)"
fi

# The package of the same tree.
if command -v dpkg-deb >/dev/null 2>&1 && command -v cpack >/dev/null 2>&1; then
    (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
        { tail -30 "$work/cpack.log" >&2; fail "cpack could not make the Debian package"; }
    deb=$(ls "$work"/package/velmor_*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "cpack made no velmor_*.deb"
    dpkg-deb -c "$deb" >"$work/contents" || fail "the package cannot be listed"
    for file in ./usr/bin/Tarvik ./usr/bin/Moravel ./usr/libexec/velmor/quaverel ./usr/share/velmor/Tarvik_LANG.res \
        ./usr/share/applications/tarvik.desktop; do
        grep -q " $file\$" "$work/contents" || fail "the package has no $file"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libqt6widgets6 libc6 libsqlite3; do
        [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
    done
    if command -v lintian >/dev/null 2>&1; then
        lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
        if grep -q '^E:' "$work/lintian.log"; then
            grep '^E:' "$work/lintian.log" >&2
            fail "lintian found errors in the package"
        fi
    fi
    echo "package: $(basename "$deb"), $(wc -l <"$work/contents") entries"
fi
echo "installed suite: ok"
