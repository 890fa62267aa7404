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

run: release
	@echo "There is no program to start yet: the navigation program arrives with a later release."
	@echo "The foundation libraries, the settings tool (build/release/bin/velmor-reg) and the"
	@echo "language resource files (build/release/bin/) are built."

bench: release
	@for b in build/release/bin/bench_* build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" || true; done

clean:
	rm -rf build
