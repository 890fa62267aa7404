# The two commands of the README, and a few conveniences.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps release test run bench fuzz clean

all: release

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON

# Fuzz targets run briefly first (FUZZ_SECONDS each), so that the test summary closes the output.
FUZZ_SECONDS ?= 10

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	FUZZ_JOBS=$(JOBS) bash scripts/run-fuzz.sh $(FUZZ_SECONDS)
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 300

fuzz: deps
	FUZZ_JOBS=$(JOBS) bash scripts/run-fuzz.sh $${FUZZ_LONG_SECONDS:-600}

# The demo product is made again when it does not open or is older than the program that makes it.
DEMO_DIR := build/release/demo
DEMO_PROGRAM := build/release/bin/velmor-demo

run: release
	@if ! $(DEMO_PROGRAM) check $(DEMO_DIR) >/dev/null 2>&1 || [ $(DEMO_PROGRAM) -nt $(DEMO_DIR)/registry/machine-registry.db ]; then \
		rm -rf $(DEMO_DIR) && $(DEMO_PROGRAM) make $(DEMO_DIR) || exit 1; \
	fi
	@$(DEMO_PROGRAM) show $(DEMO_DIR)
	@echo
	@echo "The navigation program itself (Tarvik) comes with a later release."

bench: release
	@for b in build/release/bin/bench_* build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" || true; done

clean:
	rm -rf build
