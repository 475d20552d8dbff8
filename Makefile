# The kit's set-up commands; each first installs the Debian packages it
# lacks (scripts/setup-deps):
#   make demo   build, make the demo disk set, install it and check its disk
#   make test   build with warnings as errors and run every test, then once
#               more under AddressSanitizer and UndefinedBehaviorSanitizer,
#               the suites of the threaded parts under ThreadSanitizer, then a
#               short run of every fuzz target, last the Windows build's
#               suites under Wine
#   make fuzz   fuzz every target for FUZZ_SECONDS, all at once
#   make windows  the kit for Windows, cross-built with MinGW-w64 into
#               build-windows/: the four programs and
#               korval-kit-VERSION-win64.zip
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
# Quiet inner builds: the makes that cmake --build starts inherit it.
MAKEFLAGS += --no-print-directory

.PHONY: all test demo fuzz fuzz-build windows clean

all:
	cmake -S . -B build -DKT_WERROR=ON
	cmake --build build -j$(JOBS)

test:
	scripts/setup-deps test
	cmake -S . -B build -DKT_WERROR=ON -DKT_TESTS=ON
	cmake --build build -j$(JOBS)
	ctest --test-dir build --output-on-failure -j$(JOBS)
	cmake -S . -B build-sanitize -DKT_WERROR=ON -DKT_TESTS=ON -DKT_SANITIZE=address,undefined -DKT_BENCH=OFF
	cmake --build build-sanitize -j$(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j$(JOBS)
	cmake -S . -B build-tsan -DKT_WERROR=ON -DKT_TESTS=ON -DKT_SANITIZE=thread -DKT_BENCH=OFF
	cmake --build build-tsan -j$(JOBS) --target threaded_suites
	ctest --test-dir build-tsan -L threads --output-on-failure -j$(JOBS)
	$(MAKE) fuzz-build
	ctest --test-dir build-fuzz --output-on-failure -j$(JOBS) --timeout 120
	$(MAKE) windows
	ctest --test-dir build-windows --output-on-failure -j$(JOBS)

demo:
	scripts/setup-deps demo
	$(MAKE) all
	@scripts/demo.sh build

# Only the fuzz targets and the libraries they link: clang builds them all
# with the fuzzer's instrumentation, in a tree of their own.
fuzz-build:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKT_FUZZ=ON -DKT_TESTS=OFF -DKT_BENCH=OFF
	cmake --build build-fuzz -j$(JOBS) --target fuzz_targets

# The DOS programs in the Windows kit are the host build's (a cross build
# cannot make them), and so is the tool that stamps the checker; the
# Windows suites under Wine compare with the host build's programs.
windows:
	scripts/setup-deps windows
	$(MAKE) all
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DKT_WERROR=ON -DKT_BENCH=OFF -DKT_TESTS=ON -DKT_LINUX_BUILD=$(CURDIR)/build
	cmake --build build-windows -j$(JOBS)
	cd build-windows && cpack -G ZIP -B $(CURDIR)/build-windows >/dev/null && \
	  echo "make windows: $$(ls $(CURDIR)/build-windows/korval-kit-*-win64.zip)"

# What a run finds is kept in build-fuzz/fuzz/runs/NAME/ (corpus, artifacts).
fuzz:
	scripts/setup-deps test
	$(MAKE) fuzz-build
	KT_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir build-fuzz --output-on-failure -j$(JOBS) \
	  --timeout $$(( $(FUZZ_SECONDS) + 120 ))

clean:
	rm -rf build build-sanitize build-tsan build-fuzz build-windows
