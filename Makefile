# The front door: `make` builds the release binary, `make demo` runs it on
# the sample batch, `make test` builds and runs every test.
SHELL := bash
.SHELLFLAGS := -o pipefail -ec

BUILD_DIR ?= build
MPFR_BUILD_DIR ?= build-mpfr
ROUNDED_BUILD_DIR ?= build-rounded
# The cross build of `make cross-test`: ARCH=aarch64 (ARM64, the default) or
# ARCH=armhf (32-bit ARM), each with its toolchain file in cmake/.
ARCH ?= aarch64
CROSS_TRIPLET_aarch64 := aarch64-linux-gnu
CROSS_TRIPLET_armhf := arm-linux-gnueabihf
CROSS_TRIPLET = $(CROSS_TRIPLET_$(ARCH))
CROSS_BUILD_DIR ?= build-$(ARCH)
ARM64_BUILD_DIR ?= build-aarch64
WINDOWS_BUILD_DIR ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The build folders of the lint (configured only, with the benchmarks) and
# of the sanitizers (CMakePresets.json names it).
LINT_BUILD_DIR ?= build-lint
LINT_BUILD_PATH = $(if $(filter /%,$(firstword $(LINT_BUILD_DIR))),$(LINT_BUILD_DIR),$(CURDIR)/$(LINT_BUILD_DIR))
SANITIZE_BUILD_DIR := build-sanitize
# $(BUILD_DIR) as an absolute path, for what reads it from another folder:
# as given if it starts with /, else under this checkout.
BUILD_PATH = $(if $(filter /%,$(firstword $(BUILD_DIR))),$(BUILD_DIR),$(CURDIR)/$(BUILD_DIR))
PREFIX ?= /usr/local
# The long differential runs: operand sets through both backends, and
# batches of commands through both programs.
OPERAND_SETS ?= 10000000
DIFF_BATCHES ?= 1000
DIFF_COMMANDS ?= 100

.PHONY: all build demo test test-mpfr test-rounded cross-test windows-test windows-differential differential sanitize lint install \
  package packages package-arm64 package-windows windows-build clean deps-demo deps-test deps-ci deps-windows

all: build

# What a goal needs and the machine lacks is installed first (as root or
# through sudo), or the one command to install it is printed.
deps-demo deps-test deps-ci deps-windows:
	bash scripts/install-dependencies.sh $(@:deps-%=%)

CONFIGURE_BUILD = cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"

build:
	$(CONFIGURE_BUILD)
	cmake --build "$(BUILD_DIR)" -j $(JOBS)

# The program alone, none of the tests' programs, in the folder that `make`
# and `make test` use. The report is CP437 with CR LF line ends; shown here
# converted for a UTF-8 terminal. The banner goes to the terminal (or
# standard error).
demo: deps-demo
	$(CONFIGURE_BUILD)
	cmake --build "$(BUILD_DIR)" --target stervolr -j $(JOBS)
	"$(BUILD_DIR)/stervolr" < examples/batch.txt | iconv -f CP437 -t UTF-8 | tr -d '\r'

test: deps-test
	$(MAKE) build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -j $(JOBS)

# The same suite over the mpfr backend, as hosts without an x87 build it.
test-mpfr: deps-test
	cmake -S . -B "$(MPFR_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_ARITHMETIC=mpfr
	cmake --build "$(MPFR_BUILD_DIR)" -j $(JOBS)
	ctest --test-dir "$(MPFR_BUILD_DIR)" --output-on-failure -j $(JOBS)

# The same suite over the x87 backend with the rounded tangent, which gives
# the mpfr backend's report bytes on every batch.
test-rounded: deps-test
	cmake -S . -B "$(ROUNDED_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_TANGENT=rounded
	cmake --build "$(ROUNDED_BUILD_DIR)" -j $(JOBS)
	ctest --test-dir "$(ROUNDED_BUILD_DIR)" --output-on-failure -j $(JOBS)

# The ARM64 build (Debian's g++-aarch64-linux-gnu and libmpfr-dev:arm64),
# its tests run under qemu-aarch64; with ARCH=armhf the 32-bit ARM build
# (g++-arm-linux-gnueabihf, libmpfr-dev:armhf), under qemu-arm.
cross-test: deps-ci
	@[ -n "$(CROSS_TRIPLET)" ] || { echo "ARCH is aarch64 or armhf, not '$(ARCH)'" >&2; exit 2; }
	cmake -S . -B "$(CROSS_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE="$(CURDIR)/cmake/$(CROSS_TRIPLET).cmake"
	cmake --build "$(CROSS_BUILD_DIR)" -j $(JOBS)
	ctest --test-dir "$(CROSS_BUILD_DIR)" --output-on-failure -j $(JOBS)

# The Windows build (Debian's g++-mingw-w64-x86-64-posix), its tests run
# under wine (wine64): every golden case, the unit tests, the fault cases
# that mean something on Windows, and a short differential round against
# the Linux program of $(BUILD_DIR).
windows-build: deps-windows
	cmake -S . -B "$(WINDOWS_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE="$(CURDIR)/cmake/x86_64-w64-mingw32.cmake" -DSTERVOLR_LINUX_BUILD="$(BUILD_PATH)"
	cmake --build "$(WINDOWS_BUILD_DIR)" -j $(JOBS)

windows-test: deps-windows
	$(MAKE) build
	$(MAKE) windows-build
	ctest --test-dir "$(WINDOWS_BUILD_DIR)" --output-on-failure -j $(JOBS)

# A long differential round: random batches through the Linux program and
# the Windows one under wine.
windows-differential: windows-build
	bash tests/differential/batch_differential.sh "$(BUILD_DIR)/stervolr" \
	  "$(WINDOWS_BUILD_DIR)/tests/stervolr-emulated" "$(BUILD_DIR)/tests/generate_batch" $(DIFF_BATCHES) $(DIFF_COMMANDS) 1000

# The operand sets; then the batches: the x87 build with the rounded
# tangent against the mpfr build, not one byte of difference; and the x87
# build with the hardware tangent against the mpfr build, every difference
# counted (per 10^6 commands of each mix) and each shown to vanish under
# the rounded tangent. Last the fault sites: the program against its build
# with every operation checked, on short batches of which the edge ones
# stop at their first fault, the same error at the same place each time.
differential: build
	"$(BUILD_DIR)/tests/differential/operand_differential" --count $(OPERAND_SETS) --seed 7
	bash tests/differential/batch_differential.sh "$(BUILD_DIR)/stervolr-x87-rounded" "$(BUILD_DIR)/stervolr-mpfr" \
	  "$(BUILD_DIR)/tests/generate_batch" $(DIFF_BATCHES) $(DIFF_COMMANDS) 1000
	EXPLAINED_BY="$(BUILD_DIR)/stervolr-x87-rounded" bash tests/differential/batch_differential.sh \
	  "$(BUILD_DIR)/stervolr" "$(BUILD_DIR)/stervolr-mpfr" "$(BUILD_DIR)/tests/generate_batch" $(DIFF_BATCHES) $(DIFF_COMMANDS) 1000
	EDGE_GENERATOR="$(BUILD_DIR)/tests/generate_edge_batch" EDGE_OPTIONS="--stops-per-million 50000" bash tests/differential/batch_differential.sh \
	  "$(BUILD_DIR)/stervolr" "$(BUILD_DIR)/stervolr-every-operation" "$(BUILD_DIR)/tests/generate_batch" $(DIFF_BATCHES) 40 1000

# The whole fault matrix beneath the POSIX host (tests/fault/matrix): every
# system call of every kind in a clean run failed once and from then on,
# every read and write cut short and given EINTR and EAGAIN, the user
# interrupt before every call, over each batch there (CTest runs a sample
# of the calls over the short ones).
.PHONY: fault-matrix
fault-matrix: deps-test
	cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build "$(BUILD_DIR)" --target stervolr-under-faults fault_matrix -j $(JOBS)
	"$(BUILD_DIR)/tests/fault_matrix" "$(BUILD_DIR)/tests/stervolr-under-faults" tests/fault/matrix/*.batch

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps-test
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# clang-format and clang-tidy over src/, tests/ and bench/ (.clang-format,
# .clang-tidy): clean, or the goal fails. clang-tidy reads the compile
# commands of a build folder that is configured only, with the benchmarks,
# and takes this checkout's files alone, anchored at its own path: nothing
# in a build folder, nor a parent folder that happens to be named src; but
# for the layers' include folders of the lint's own build folder, through
# which the sources find the headers of src/.
LINT_FILES = $(wildcard src/*.cpp src/*/*.cpp src/*/*.hpp src/*/*/*.cpp src/*/*/*.hpp tests/*/*.cpp tests/*/*.hpp tests/*/*/*.cpp \
  bench/*.cpp bench/*.hpp)
lint:
	cmake -S . -B "$(LINT_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_BENCH=ON > /dev/null
	clang-format --dry-run --Werror $(LINT_FILES)
	@echo "run-clang-tidy over the sources of LINT_FILES that $(LINT_BUILD_DIR) compiles: $(LINT_BUILD_DIR)/clang-tidy.log"
	@root=$$(sed 's/[][\.*^$$()+?{}|]/\\&/g' <<< "$(CURDIR)"); \
	layers=$$(sed 's/[][\.*^$$()+?{}|]/\\&/g' <<< "$(LINT_BUILD_PATH)/layers"); \
	run-clang-tidy -p "$(LINT_BUILD_DIR)" -quiet -j $(JOBS) -header-filter="^($$root/(src|tests|bench)|$$layers)/" \
	  $(patsubst %,"^$$root/%$$",$(filter %.cpp,$(LINT_FILES))) > "$(LINT_BUILD_DIR)/clang-tidy.log" 2>&1 \
	  || { grep -E '(warning|error):' "$(LINT_BUILD_DIR)/clang-tidy.log"; exit 1; }

install: build
	cmake --install "$(BUILD_DIR)"

# `make package`: the Debian package $(BUILD_DIR)/stervolr_VERSION-REVISION_ARCH.deb,
# which installs under /usr whatever PREFIX says (cmake/packaging.cmake).
# `make package-windows`: the Windows zip $(WINDOWS_BUILD_DIR)/stervolr-VERSION-win64.zip.
# `make packages`: both. Each build folder names its package's whole path in
# package_path.txt.
package: build
	cmake --build "$(BUILD_DIR)" --target package

package-windows: windows-build
	cmake --build "$(WINDOWS_BUILD_DIR)" --target package

packages: package package-windows package-web

# The arm64 package, from the cross build of `make cross-test`:
# $(ARM64_BUILD_DIR)/stervolr_VERSION-REVISION_arm64.deb.
package-arm64: deps-ci
	cmake -S . -B "$(ARM64_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE="$(CURDIR)/cmake/aarch64-linux-gnu.cmake"
	cmake --build "$(ARM64_BUILD_DIR)" --target package -j $(JOBS)

# Every build folder of the goals here, wherever it was put, and any
# build-* of this checkout (presets, other cross builds).
clean:
	rm -rf -- "$(BUILD_DIR)" "$(MPFR_BUILD_DIR)" "$(CROSS_BUILD_DIR)" "$(WINDOWS_BUILD_DIR)" "$(LINT_BUILD_DIR)" \
	  "$(SANITIZE_BUILD_DIR)" "$(BENCH_BUILD_DIR)" "$(BENCH_ROUNDED_BUILD_DIR)" "$(FUZZ_BUILD_DIR)" \
	  "$(ROUNDED_BUILD_DIR)" "$(WEB_BUILD_DIR)" "$(ARM64_BUILD_DIR)" build-*/

# The benchmarks, in a release build of their own: the program against the
# floor of its stream hand-over at 10^3, 2 x 10^5 and 10^6 commands (at
# 2 x 10^5 also against a floor that computes between its writes), the
# guard of the 10^6-command report's bytes, and the micro-benchmarks; and,
# from a second release build configured the same way but for the rounded
# tangent, the rounded tangent against the hardware one at 2 x 10^5
# commands (paired runs, the same report bytes from both).
BENCH_BUILD_DIR ?= build-bench
BENCH_ROUNDED_BUILD_DIR ?= build-bench-rounded
.PHONY: bench
bench:
	cmake -S . -B "$(BENCH_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_BENCH=ON -DSTERVOLR_TESTS=OFF
	cmake --build "$(BENCH_BUILD_DIR)" -j $(JOBS)
	cmake -S . -B "$(BENCH_ROUNDED_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_BENCH=ON -DSTERVOLR_TESTS=OFF \
	  -DSTERVOLR_TANGENT=rounded
	cmake --build "$(BENCH_ROUNDED_BUILD_DIR)" --target stervolr -j $(JOBS)
	bash bench/run_bench.sh "$(BENCH_BUILD_DIR)" --rounded "$(BENCH_ROUNDED_BUILD_DIR)"

# Fuzzing with libFuzzer, in a clang build of its own: each target runs for
# SECONDS seconds on a working copy of its committed corpus (the seeds in
# tests/fuzz/corpus stay as they are) with the batch dictionary; a finding
# is left in $(FUZZ_BUILD_DIR)/findings/TARGET. FUZZ_FLAGS passes more
# libFuzzer flags, such as -fork=8 for eight processes.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_CXX ?= clang++
FUZZ_TARGETS := fuzz_batch fuzz_command_line fuzz_number
SECONDS ?= 60
FUZZ_FLAGS ?=
.PHONY: fuzz
fuzz:
	cmake -S . -B "$(FUZZ_BUILD_DIR)" -DCMAKE_CXX_COMPILER="$(FUZZ_CXX)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSTERVOLR_FUZZ=ON -DSTERVOLR_TESTS=OFF
	cmake --build "$(FUZZ_BUILD_DIR)" --target stervolr_fuzzers -j $(JOBS)
	status=0; for target in $(FUZZ_TARGETS); do \
	  mkdir -p "$(FUZZ_BUILD_DIR)/corpus/$$target" "$(FUZZ_BUILD_DIR)/findings/$$target"; \
	  cp -n tests/fuzz/corpus/$$target/* "$(FUZZ_BUILD_DIR)/corpus/$$target/"; \
	  "$(FUZZ_BUILD_DIR)/tests/fuzz/$$target" -max_total_time=$(SECONDS) -dict=tests/fuzz/batch.dict \
	    -artifact_prefix="$(FUZZ_BUILD_DIR)/findings/$$target/" $(FUZZ_FLAGS) \
	    "$(FUZZ_BUILD_DIR)/corpus/$$target" || status=1; \
	done; exit $$status

# The committed corpora replayed once through each target under the
# sanitizers: what CI runs.
.PHONY: fuzz-replay
fuzz-replay:
	cmake -S . -B "$(FUZZ_BUILD_DIR)" -DCMAKE_CXX_COMPILER="$(FUZZ_CXX)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSTERVOLR_FUZZ=ON -DSTERVOLR_TESTS=OFF
	cmake --build "$(FUZZ_BUILD_DIR)" --target stervolr_fuzzers -j $(JOBS)
	bash tests/fuzz/replay.sh "$(FUZZ_BUILD_DIR)"

# The WebAssembly build (Debian's emscripten) in a folder of its own: GMP
# and MPFR for wasm32, built once from Debian's sources into
# $(WEB_BUILD_DIR)/wasm-libraries (some 5 minutes on 2 cores, then kept);
# the program as $(WEB_BUILD_DIR)/stervolr.js, which Node.js runs as the
# native program runs; and the page's site in $(WEB_BUILD_DIR)/site.
WEB_BUILD_DIR ?= build-web
WEB_BUILD_PATH = $(if $(filter /%,$(firstword $(WEB_BUILD_DIR))),$(WEB_BUILD_DIR),$(CURDIR)/$(WEB_BUILD_DIR))
.PHONY: web web-test package-web deps-web
deps-web:
	bash scripts/install-dependencies.sh web

web: deps-web
	bash scripts/build-wasm-libraries.sh "$(WEB_BUILD_DIR)/wasm-libraries" $(JOBS)
	cmake -S . -B "$(WEB_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE="$(CURDIR)/cmake/wasm32-emscripten.cmake" \
	  -DSTERVOLR_WASM_LIBRARIES="$(WEB_BUILD_PATH)/wasm-libraries" \
	  -DSTERVOLR_LINUX_BUILD="$(BUILD_PATH)"
	cmake --build "$(WEB_BUILD_DIR)" -j $(JOBS)

# axe-core, the page's accessibility checker: a test tool from the npm
# registry, kept in $(WEB_BUILD_DIR)/test-tools.
AXE_VERSION ?= 4.11.0

# Every golden case and the fault cases that mean something there under
# Node.js, a short differential round against the Linux program of
# $(BUILD_DIR), and the page in headless Chromium (tests/web).
web-test: deps-web
	$(MAKE) build
	$(MAKE) web
	[ -f "$(WEB_BUILD_DIR)/test-tools/node_modules/axe-core/package.json" ] && \
	  grep -q '"version": "$(AXE_VERSION)"' "$(WEB_BUILD_DIR)/test-tools/node_modules/axe-core/package.json" || \
	  npm install --no-audit --no-fund --no-save --prefix "$(WEB_BUILD_DIR)/test-tools" axe-core@$(AXE_VERSION)
	ctest --test-dir "$(WEB_BUILD_DIR)" --output-on-failure -j $(JOBS)

# The site as $(WEB_BUILD_DIR)/stervolr-VERSION-web.zip, and the npm package
# as $(WEB_BUILD_DIR)/stervolr-VERSION.tgz (its path in npm_package_path.txt).
package-web: web
	cmake --build "$(WEB_BUILD_DIR)" --target package

# The page's worker in headless Chromium against the native mpfr program on
# a 2 x 10^5-command batch (the ratio of medians of paired runs; kept within
# 3), the time to the first report bytes of a 10^6-command run (under
# 100 ms), and the site's size (under 1 MiB): bench/web_page.py.
.PHONY: web-bench
web-bench: web
	$(MAKE) build
	/usr/bin/python3 bench/web_page.py --site "$(WEB_BUILD_DIR)/site" --native "$(BUILD_DIR)/stervolr-mpfr" \
	  --generator "$(BUILD_DIR)/tests/generate_batch" --chromium "$$(command -v chromium)" \
	  --chromedriver "$$(command -v chromedriver)"
