#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: does nothing when everything is present. Needs root for apt-get.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libicu-dev libxerces-c-dev
  clang libclang-rt-dev
  tzdata
  qt6-base-dev libgl-dev fonts-dejavu-core
  libproj-dev libgeographiclib-dev
  poppler-utils
  libboost-graph-dev
  libosmium2-dev libprotozero-dev zlib1g-dev libbz2-dev libexpat1-dev
  # lld links the sanitized test programs (cmake/Toolchain.cmake uses it when present).
  lld
  libxml2-utils python3-gpxpy
  # The independent Douglas-Peucker reference of the user-data tests.
  python3 python3-numpy
  libusb-1.0-0-dev
  # Elevation rasters (GeoTIFF) read by velmor-mapgen.
  libgdal-dev
  # The route benchmark's independent peer (its database built from the same extract).
  routino libroutino-dev
  # The X server without a screen for the main map window's pictures (xvfb-run needs xauth).
  xvfb xauth
  # Voice prompts: ALSA for playback, espeak-ng and sox to make the American English voice files
  # at build time, aplay for listening.
  libasound2-dev alsa-utils espeak-ng sox
  # Tarvik's start-up test on a desktop: a window manager and scripted clicks and keys.
  openbox xdotool
  # The keep-awake lock of route guidance checked against a mock logind on a private bus.
  python3-dbusmock
  # The tide module's independent references: harmonics, tables and node factors of xtide-data,
  # dumped by tcd-utils' restore_tide_db (libtcd reads TCD files).
  xtide-data tcd-utils libtcd-dev
  # The unit's screen shots are checked as bitmaps by an independent reader (Pillow).
  python3-pil
  # The plots' tick steps are checked against matplotlib's MaxNLocator, a track's length and
  # area against GeographicLib's polygon area on the sphere.
  python3-matplotlib python3-geographiclib
  # An avoided route's length checked against networkx's shortest path on the road graph.
  python3-networkx
  # HTTP requests and downloads (libcurl over OpenSSL), signatures of updates (libcrypto),
  # symbols of the error reporter's traces (libdw).
  libcurl4-openssl-dev libssl-dev libdw-dev
  # Removable drives found through udev; sfdisk reads a device image's first sector in the
  # image tests.
  libudev-dev fdisk
  # The data card's page CRC checked against crcmod (and its C extension in the benchmark).
  python3-crcmod
  # umockdev: a described USB programmer that the real libusb backend enumerates in a test.
  umockdev
  # Palm::PDB, an independent reader of the Palm databases Moravel queues for a handheld.
  libpalm-pdb-perl
  # Sun and moon rise, set, sky positions and phases checked against PyEphem.
  python3-ephem
  # Xapian's prefix search: the find benchmark's second peer for the suggestions per keystroke.
  libxapian-dev
  # The clipboard as another program sees it (the waypoints page's copy under Xvfb).
  xclip
  # Installing and packaging: manual pages from the tools' --help, the desktop entries' check,
  # the Debian package's dependencies (dpkg-shlibdeps) and its check.
  help2man desktop-file-utils dpkg-dev lintian
  # The map window's peer: Mapnik draws the same view in the render benchmark's run, and the
  # reference pictures of doc/map-pictures (tools/osm-reference), with GDAL's OSM reader.
  python3-mapnik imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The independent tide predictor of the tide tests and benchmark, pinned by its lock file.
tide_reference="$(dirname "$0")/../tests/cel_tides/neaps"
if command -v npm >/dev/null 2>&1 && [ ! -d "$tide_reference/node_modules/@neaps/tide-predictor" ]; then
  (cd "$tide_reference" && npm ci --no-audit --no-fund --silent) || echo "npm ci failed: the tide comparisons will skip"
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
