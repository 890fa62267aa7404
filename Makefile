# The two commands of the README, and a few conveniences.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps release test-tree test run try-updates moravel bench fuzz install package clean

all: release

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

# One tree for the tests and the fuzz targets: clang, AddressSanitizer and UBSan, libFuzzer.
TEST_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_GEN) $(TEST_CONFIG)

# Fuzz targets run briefly first (FUZZ_SECONDS each), so that the test summary closes the output.
FUZZ_SECONDS ?= 10

# A test tree configured before it held the fuzz targets (another compiler) is made again.
test-tree: deps
	@if [ -f build/test/CMakeCache.txt ] && ! grep -q '^VELMOR_FUZZ:BOOL=ON' build/test/CMakeCache.txt; then \
		echo "build/test was configured without the fuzz targets; configuring it again with clang"; \
		rm -rf build/test; \
	fi
	@$(MAKE) --no-print-directory build/test/build.ninja

test: test-tree
	cmake --build build/test -j $(JOBS)
	FUZZ_JOBS=$(JOBS) bash scripts/run-fuzz.sh $(FUZZ_SECONDS)
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 300

fuzz: test-tree
	FUZZ_JOBS=$(JOBS) bash scripts/run-fuzz.sh $${FUZZ_LONG_SECONDS:-600}

# Tarvik with the position simulator on the Liechtenstein map of data/osm, the demo town beside
# it (scripts/run-demo.sh): each product is made again when it does not open or is older than
# the program that makes it; the user's settings stay.
run: release
	@bash scripts/run-demo.sh build/release

# Help > Check for Updates end to end (scripts/try-updates.sh): a tree of its own, build/updates,
# configured with the release key of velmor-demo's stand-in update server, the server started on
# 127.0.0.1 and that tree's Tarvik against it.
try-updates: release
	@bash scripts/try-updates.sh build/release build/updates $(JOBS)

# Moravel on a map product (Liechtenstein from the extract in data/osm, else the demo town) with a
# folder standing for a memory card (scripts/run-moravel.sh); only what it needs is built.
moravel: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target Moravel moravel-simulated moravel_lang velmor-mapgen velmor-demo
	@bash scripts/run-moravel.sh build/release

# The benchmarks build in the release tree only when asked: this turns them on there (the choice
# stays in the tree's cache) and runs them.
bench: deps build/release/build.ninja
	cmake -S . -B build/release -DVELMOR_BENCH=ON >/dev/null
	cmake --build build/release -j $(JOBS)
	@for b in build/release/bin/bench_* build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" || true; done

# The release tree installed under PREFIX (default /usr/local; DESTDIR stages it elsewhere).
PREFIX ?= /usr/local
install: release
	cmake --install build/release --prefix $(PREFIX)

# The Debian package of the release tree: build/release/velmor_VERSION_ARCH.deb, which
# `apt install ./build/release/velmor_*.deb` installs with what it needs.
package: release
	cd build/release && cpack -G DEB

clean:
	rm -rf build
