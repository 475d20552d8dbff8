# The kit's two set-up commands:
#   make demo   build, make the demo disk set, install it and check its disk
#   make test   build with warnings as errors and run every test, then once
#               more under AddressSanitizer and UndefinedBehaviorSanitizer
JOBS ?= $(shell nproc)

.PHONY: all test demo clean

all:
	cmake -S . -B build -DKT_WERROR=ON
	cmake --build build -j$(JOBS)

test: all
	ctest --test-dir build --output-on-failure -j$(JOBS)
	cmake -S . -B build-sanitize -DKT_WERROR=ON -DKT_SANITIZE=address,undefined -DKT_BENCH=OFF
	cmake --build build-sanitize -j$(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j$(JOBS)

demo: all
	@scripts/demo.sh build

clean:
	rm -rf build build-sanitize
