# The two commands of the README: `make run` and `make test`.
BUILD := build
SANITIZED_BUILD := build-sanitize
JOBS := $(shell nproc)
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps run test install screenshot clean

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/ensure-packages.sh

# Runs the program in a demo folder with empty stand-ins for the two files it
# insists on; they are only tested for opening.
run: all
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

# `make install PREFIX=/opt/colorsetup`: the program and its manual page.
PREFIX := /usr/local
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# Draws doc/screenshot.svg, the picture in the README, from the program's own
# screen at its first question.
screenshot: all
	$(BUILD)/tests/e2e/screenshot doc/screenshot.svg

clean:
	rm -rf $(BUILD) $(SANITIZED_BUILD)
