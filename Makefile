# Thin wrapper: every target installs the packages of its set (tools/install-deps) that are
# missing, then builds with CMake.
PRESET ?= default
BUILD  := $(if $(filter asan,$(PRESET)),build-asan,$(if $(filter debug,$(PRESET)),build-debug,build))
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
ARGS   ?=
PREFIX ?= $(HOME)/.local

# A build tree for playing has the game alone; one for developing has everything.
GAME_ONLY  := -DXH_BUILD_TESTS=OFF -DXH_BUILD_BENCH=OFF -DXH_BUILD_JVM_TEST=OFF
EVERYTHING := -DXH_BUILD_TESTS=ON -DXH_BUILD_BENCH=ON -DXH_BUILD_JVM_TEST=ON

.PHONY: deps build game play install uninstall package test bench fuzz lint clean

deps:
	@tools/install-deps dev

build: deps
	@cmake --preset $(PRESET) $(EVERYTHING) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game; a build tree that `make build` configured keeps its tests for later.
game:
	@tools/install-deps play
	@test -f $(BUILD)/Makefile || cmake --preset $(PRESET) $(GAME_ONLY) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target xuanheng

play: game
	./$(BUILD)/xuanheng $(ARGS)

# Into PREFIX (bin/, share/); uninstall removes exactly what install put there.
install: game
	@tools/install-game install $(BUILD) "$(PREFIX)"

uninstall:
	@tools/install-game uninstall "$(PREFIX)"

# A .deb of the installed files, in the build tree.
package:
	@tools/install-deps package
	@test -f $(BUILD)/Makefile || cmake --preset $(PRESET) $(GAME_ONLY) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target xuanheng
	@cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The window benchmark needs a display; Xvfb stands in when there is none.
bench: build
	@for b in $(BUILD)/bench_*; do \
	  echo "== $$b"; \
	  case "$$b" in \
	    *bench_render) if [ -z "$$DISPLAY" ]; then run="xvfb-run -a -s '-screen 0 1280x720x24'"; else run=""; fi ;; \
	    *) run="" ;; \
	  esac; \
	  eval $$run $$b --benchmark_counters_tabular=true || exit 1; \
	done

# Each fuzz program for FUZZ_SECONDS, starting from its seeds in fuzz/corpus/NAME (new inputs go to
# build-fuzz/corpus/NAME, crashing ones to build-fuzz/crashes/). Needs clang-14.
FUZZ_SECONDS ?= 60
FUZZ_NAMES   := csv_table rig script game_script game_tables
fuzz:
	@tools/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for t in $(FUZZ_NAMES); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t- build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# Fails on any include that runs up the folder order of tools/layers.txt, then on any difference
# from .clang-format in a tracked source, then on any clang-tidy warning in our own code (checked
# against the build's compile_commands.json, one file per job).
CLANG_FORMAT ?= clang-format-14
CLANG_TIDY   ?= clang-tidy-14
RUN_TIDY     ?= run-clang-tidy-14

lint: deps
	@tools/check-layers
	@echo "lint: folder order clean"
	@cmake --preset $(PRESET) $(EVERYTHING) >/dev/null
	@git ls-files -z -- '*.cpp' '*.h' '*.hpp' | xargs -0 -P $(JOBS) -n 16 $(CLANG_FORMAT) --dry-run --Werror
	@echo "lint: format clean"
	@$(RUN_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p $(BUILD) -j $(JOBS) -quiet \
	    '$(CURDIR)/(platform|Scripts|scene|_All|tests|bench|fuzz)/|$(CURDIR)/main\.cpp' >$(BUILD)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'warning:|error:' $(BUILD)/clang-tidy.log; \
	       echo "lint: clang-tidy found problems (full output in $(BUILD)/clang-tidy.log)"; exit 1; }
	@echo "lint: clang-tidy clean"

clean:
	rm -rf build build-asan build-debug build-fuzz
