# Thin wrapper: every target installs what is missing, then builds with CMake.
PRESET ?= default
BUILD  := $(if $(filter asan,$(PRESET)),build-asan,build)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
ARGS   ?=

.PHONY: deps build play test bench clean

deps:
	@tools/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/xuanheng $(ARGS)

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

clean:
	rm -rf build build-asan
