# Tarn Paint — top-level build wrapper around CMake + Ninja.
BUILD ?= build
JOBS  ?= $(shell nproc)

DEB_PACKAGES = build-essential cmake ninja-build pkg-config \
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev \
  libfreetype-dev libzip-dev libpugixml-dev libsimdjson-dev \
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libmypaint-dev \
  fonts-noto-core fonts-noto-cjk python3-fonttools

.PHONY: deps build test bench run clean

# Installs only what is missing; refreshes the package lists only when an install fails.
deps:
	@missing=$$(for p in $(DEB_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get install -y --no-install-recommends $$missing || { apt-get update && apt-get install -y --no-install-recommends $$missing; }; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps build
	$(BUILD)/tarn-bench --json $(BUILD)/bench.json

run: deps build
	@echo "The program's window arrives with the first host; use build/tarn-cli meanwhile."

clean:
	rm -rf $(BUILD)
