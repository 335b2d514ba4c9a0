# The front door: `make` builds the release binary, `make demo` runs it on
# the sample batch, `make test` builds and runs every test.
SHELL := bash
.SHELLFLAGS := -o pipefail -ec

BUILD_DIR ?= build
MPFR_BUILD_DIR ?= build-mpfr
CROSS_BUILD_DIR ?= build-aarch64
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The long differential runs: operand sets through both backends, and
# batches of commands through both programs.
OPERAND_SETS ?= 10000000
DIFF_BATCHES ?= 1000
DIFF_COMMANDS ?= 100

.PHONY: all build demo test test-mpfr cross-test differential install clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The report is CP437 with CR LF line ends; shown here converted for a
# UTF-8 terminal. The banner goes to the terminal (or standard error).
demo: build
	$(BUILD_DIR)/stervolr < examples/batch.txt | iconv -f CP437 -t UTF-8 | tr -d '\r'

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The same suite over the mpfr backend, as hosts without an x87 build it.
test-mpfr:
	cmake -S . -B $(MPFR_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DSTERVOLR_ARITHMETIC=mpfr
	cmake --build $(MPFR_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(MPFR_BUILD_DIR) --output-on-failure -j $(JOBS)

# The ARM64 build (Debian's g++-aarch64-linux-gnu and libmpfr-dev:arm64),
# its tests run under qemu-aarch64.
cross-test:
	cmake -S . -B $(CROSS_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake
	cmake --build $(CROSS_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(CROSS_BUILD_DIR) --output-on-failure -j $(JOBS)

differential: build
	$(BUILD_DIR)/tests/differential/operand_differential --count $(OPERAND_SETS) --seed 7
	bash tests/differential/batch_differential.sh $(BUILD_DIR)/stervolr $(BUILD_DIR)/stervolr-mpfr \
	  $(BUILD_DIR)/generate_batch $(DIFF_BATCHES) $(DIFF_COMMANDS) 1000

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(MPFR_BUILD_DIR) $(CROSS_BUILD_DIR)
