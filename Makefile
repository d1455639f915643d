# The two commands of the README: `make run` and `make test`.
BUILD := build
SANITIZED_BUILD := build-sanitize
JOBS := $(shell nproc)
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps run test tidy install screenshot bench fuzz clean

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/ensure-packages.sh

# A first look needs the program alone: it is built as its own target in the
# same build as the tests, which `make test` then reuses, and run in a demo
# folder with empty stand-ins for the two files it insists on; they are only
# tested for opening.
run: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target colorsetup -j $(JOBS)
	mkdir -p $(BUILD)/demo
	: > $(BUILD)/demo/DEBUG.COM
	: > $(BUILD)/demo/IBM0COLO.DRV
	cd $(BUILD)/demo && ../colorsetup

# Every test, then every test again built with AddressSanitizer and UBSan.
test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZED_BUILD) $(CMAKE_FLAGS) -DCOLORSETUP_SANITIZE=ON
	cmake --build $(SANITIZED_BUILD) -j $(JOBS)
	cd $(SANITIZED_BUILD) && ctest --output-on-failure -j $(JOBS)

# clang-tidy over the program's own code; any finding fails.
tidy: all
	@sh scripts/ensure-packages.sh clang-tidy
	sh scripts/tidy.sh $(BUILD) $(JOBS)

# `make install PREFIX=/opt/colorsetup`: the program, optimised and stripped,
# and its manual page. Built apart from the tests' build, which keeps its
# debugging information.
PREFIX := /usr/local
RELEASE_BUILD := build-release
install: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCOLORSETUP_TESTS=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

# Draws doc/screenshot.svg, the picture in the README, from the program's own
# screen at its first question.
screenshot: all
	$(BUILD)/scripts/screenshot/screenshot doc/screenshot.svg

# Bytes on the wire beside ncurses drawing the same screens, and start-up,
# echo, memory and instructions beside a floor program: one table, also
# written to bench/README.md. Figures only; nothing here fails on a time.
BENCH_BUILD := build-bench
bench: deps
	@for tool in strace valgrind tic; do command -v $$tool >/dev/null || { \
	  echo "make bench needs $$tool: apt-get install -y strace valgrind ncurses-bin ncurses-term" >&2; exit 1; }; done
	@infocmp xterm-direct2 >/dev/null 2>&1 || { echo "make bench needs xterm-direct2: apt-get install -y ncurses-term" >&2; exit 1; }
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCOLORSETUP_TESTS=OFF -DCOLORSETUP_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/colorsetup_bench bench/README.md

# `make fuzz SECONDS=600`: each fuzz target (libFuzzer, clang, the
# sanitizers) for that many seconds, the key decoder first, then the line
# input. Each starts from its seeds in fuzz/corpus and keeps what it finds in
# build-fuzz/corpus; an input that fails is kept as build-fuzz/crash-*.
FUZZ_BUILD := build-fuzz
FUZZ_TARGETS := decodeKeys typeLines
SECONDS := 60
fuzz:
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  echo "fuzzing $$target for $(SECONDS) seconds" && \
	  $(FUZZ_BUILD)/$${target}Fuzzer -max_total_time=$(SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crash-$$target- $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target \
	    || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZED_BUILD) $(RELEASE_BUILD)
