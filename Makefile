# The front door: `make` builds the release binary, `make demo` runs it on
# the sample batch, `make test` builds and runs every test.
SHELL := bash
.SHELLFLAGS := -o pipefail -ec

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all build demo test install clean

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

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
