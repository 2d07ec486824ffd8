# Tarn Paint — top-level build wrapper around CMake + Ninja.
BUILD ?= build
JOBS  ?= $(shell nproc)

DEB_PACKAGES = build-essential cmake ninja-build pkg-config \
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev \
  libfreetype-dev libzip-dev libpugixml-dev libsimdjson-dev \
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libmypaint-dev \
  fonts-noto-core fonts-noto-cjk fonts-symbola python3-fonttools \
  libgtk-3-dev desktop-file-utils shared-mime-info xvfb xdotool imagemagick x11-utils xclip python3 python3-pil \
  dpkg-dev lintian ffmpeg qpdf poppler-utils appstream \
  python3-gi dbus-daemon

.PHONY: deps build test bench run install deb deb-test clean check-sanitize check-thread fuzz fuzz-deps fuzz-seeds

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

# Opens the window; `make run FILE=drawing.tarn` opens that file in it.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tarn
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then echo "make run: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are empty)"; exit 1; fi
	$(BUILD)/tarn $(FILE)

# The program, its desktop entry, icon and the .tarn file type, so that a
# double click on a project opens it; tarn-cli and the thumbnailer entry
# that runs it, so that file managers show the drawings; the AppStream
# metainfo for software centres. DESTDIR stages a package; the desktop
# databases are refreshed only for a real install.
PREFIX ?= /usr/local
DATADIR = $(DESTDIR)$(PREFIX)/share
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tarn tarn-cli
	install -Dm755 $(BUILD)/tarn $(DESTDIR)$(PREFIX)/bin/tarn
	install -Dm755 $(BUILD)/tarn-cli $(DESTDIR)$(PREFIX)/bin/tarn-cli
	install -Dm644 data/linux/tarn-paint.thumbnailer $(DATADIR)/thumbnailers/tarn-paint.thumbnailer
	install -Dm644 data/linux/org.quillharbor.TarnPaint.metainfo.xml $(DATADIR)/metainfo/org.quillharbor.TarnPaint.metainfo.xml
	install -Dm644 data/linux/tarn-paint.desktop $(DATADIR)/applications/tarn-paint.desktop
	install -Dm644 data/linux/tarn-paint-mime.xml $(DATADIR)/mime/packages/tarn-paint.xml
	install -Dm644 data/linux/tarn-paint.svg $(DATADIR)/icons/hicolor/scalable/apps/tarn-paint.svg
	install -Dm644 data/linux/tarn-paint-256.png $(DATADIR)/icons/hicolor/256x256/apps/tarn-paint.png
	install -Dm644 data/linux/tarn-paint-48.png $(DATADIR)/icons/hicolor/48x48/apps/tarn-paint.png
	@if [ -z "$(DESTDIR)" ]; then \
	  update-mime-database $(PREFIX)/share/mime >/dev/null 2>&1 || true; \
	  update-desktop-database -q $(PREFIX)/share/applications >/dev/null 2>&1 || true; \
	  gtk-update-icon-cache -q -t -f $(PREFIX)/share/icons/hicolor >/dev/null 2>&1 || true; \
	fi

# The Debian package $(BUILD)/tarn-paint_<version>_amd64.deb (dpkg-deb;
# dependencies from dpkg-shlibdeps; lintian must report no errors).
deb: deps build
	scripts/linux/deb.sh $(BUILD)

# The package installed with dpkg into a scratch root: its files, and
# tarn-cli run from there.
deb-test: deb
	scripts/linux/deb_test.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# ---- Hardening ----------------------------------------------------------------

# The whole test suite under the address and undefined-behaviour sanitizers.
# Leaks are reported (LeakSanitizer is part of ASan on Linux); nothing is
# suppressed.
ASAN_BUILD ?= build-asan
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

check-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tarn-tests tarn-cli
	cd $(ASAN_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer over the tests that use threads: replay on the engine's
# workers and everything that replays (undo, redo, layer edits, page turns).
# Only the test program is built; THREAD_TESTS is a gtest filter, one
# pattern per suite, extended by each new threaded part.
TSAN_BUILD ?= build-tsan
THREAD_TESTS = ReplayParallel.*:ReplayEdits.*:ReplayCache.*:ProjectHistory.*:RescueWriter.*:UiSessionsRescue.*:ToolsPixels.Pages*:ToolsPixels.Preview*
check-thread: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_THREAD_SANITIZE=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tarn-tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(TSAN_BUILD)/tarn-tests --gtest_filter='$(THREAD_TESTS)'

# libFuzzer targets, one per reader and one opening small projects whole
# (replay included), built with clang 19 over GCC 12's
# libstdc++ (clang 14 lacks the C++23 features the program uses). Each runs
# FUZZ_SECONDS from its committed seed corpus in fuzz/corpus/<target> and the
# regression inputs in tests/regress/<target>; new
# inputs go to $(FUZZ_BUILD)/corpus/<target>, crashes to $(FUZZ_BUILD)/crashes.
FUZZ_PACKAGES = clang-19 libclang-rt-19-dev llvm-19
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = decode project clipboard open brush ora psd thumb
# A decode holds the picture (at most 30,000,000 pixels, 114.4 MiB) and at
# most 256 MiB of working memory, of which no single buffer is larger than
# 256 MiB (libtiff's cap): an allocation over that, a process over 2.5 GiB
# (with the sanitizer's own memory) or an input taking 10 s is a finding.
FUZZ_FLAGS = -rss_limit_mb=2560 -malloc_limit_mb=256 -timeout=10 -max_len=1048576 -print_final_stats=1

fuzz-deps:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(FUZZ_PACKAGES)"

$(FUZZ_BUILD)/build.ninja:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_COMPILER=clang-19

fuzz: deps fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz-,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_BUILD)/crashes
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  echo "== fuzz-$$t: $(FUZZ_SECONDS) s"; \
	  ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer $(FUZZ_BUILD)/fuzz-$$t $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
	    $$(test -d tests/regress/$$t && echo tests/regress/$$t) \
	    2>$(FUZZ_BUILD)/fuzz-$$t.log || { tail -60 $(FUZZ_BUILD)/fuzz-$$t.log; exit 1; }; \
	  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' $(FUZZ_BUILD)/fuzz-$$t.log; \
	done

# Rewrites the committed seed corpus.
fuzz-seeds: deps fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-seeds
	$(FUZZ_BUILD)/fuzz-seeds fuzz/corpus

# ---- Windows ------------------------------------------------------------------

# tarn.exe and tarn-cli.exe for x86-64 Windows, cross-built with mingw-w64
# (posix threads) and linked fully static. The libraries come from Debian's
# source packages, built once into ~/.cache/tarn-mingw (scripts/windows/winlibs.sh).
WIN_BUILD ?= build-win
WIN_LIBS ?= build-winlibs
WIN_PACKAGES = g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev dpkg-dev nasm zip nsis
WIN_SMOKE_PACKAGES = wine wine64 xvfb xdotool imagemagick x11-utils python3
# The optional libraries, once the program uses them.
WIN_OPTIONAL = googletest $(shell grep -qi libzip CMakeLists.txt && echo libzip) $(shell grep -qi pugixml CMakeLists.txt && echo pugixml)

WINE_RUN ?= ../shared/tools/wine-run

.PHONY: windows windows-package windows-installer windows-installer-test windows-smoke windows-session-test windows-test \
  windows-deps windows-wintab windows-thumbnail-test windows-dpi-test

windows-deps: deps
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_PACKAGES)"

windows: windows-deps
	scripts/windows/winlibs.sh $(abspath $(WIN_LIBS)) $(WIN_OPTIONAL)
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake \
	  -DTARN_WINLIBS=$(abspath $(WIN_LIBS)) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN_BUILD) -j $(JOBS)

# A zip with the program, a short README and the licence of every library and font inside.
windows-package: windows
	scripts/windows/package.sh $(WIN_BUILD) $(abspath $(WIN_LIBS))

# The installer, $(WIN_BUILD)/TarnPaint-<version>-setup.exe (NSIS): per user
# without administrator rights, or for every user when run elevated.
windows-installer: windows-package
	scripts/windows/installer.sh $(WIN_BUILD)

# The installer under Wine in a prefix of its own: silent install, the
# program started through the .tarn association, the window at 200 % on a
# 2560 x 1600 screen, silent uninstall.
windows-installer-test: windows-installer build
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	WINE_RUN=$(abspath $(WINE_RUN)) scripts/windows/installer_test.sh $(WIN_BUILD) $(BUILD)

# The Windows tests (tests/windows: file calls, window messages, clipboard,
# drops, the WinTab path with the test library) under Wine; wintab32 only
# from the test library, never Wine's own.
windows-test: windows
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	rm -rf $(WIN_BUILD)/host-links && mkdir -p $(WIN_BUILD)/host-links/real
	printf old > $(WIN_BUILD)/host-links/real/cuaderno.tarn && ln -s real/cuaderno.tarn $(WIN_BUILD)/host-links/cuaderno.tarn
	TARN_HOST_LINKS=$(abspath $(WIN_BUILD))/host-links WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;wintab32=n" $(WINE_RUN) --exec --timeout 300 -- $(WIN_BUILD)/tarn-wintests.exe
	test -L $(WIN_BUILD)/host-links/cuaderno.tarn  # a save through it kept the link

# The Explorer thumbnail handler alone (tarn-thumbnails.dll loaded by the
# test program, a real project and damaged ones); windows-test runs it too.
windows-thumbnail-test: windows
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	$(WINE_RUN) --exec --timeout 120 -- $(WIN_BUILD)/tarn-wintests.exe --gtest_filter='ThumbnailHandler.*'

# The program under Wine at 125 % and 150 % (drawn at 2x, reduced by area)
# and with "Escala entera"; screenshots in $(WIN_BUILD)/dpi-test/.
windows-dpi-test: windows build
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	WINE_RUN=$(abspath $(WINE_RUN)) scripts/windows/dpi_test.sh $(WIN_BUILD) $(BUILD)

# The program under Wine: start screen, form, a stroke, undo, a save through
# the file dialog and a clean close; screenshots in $(WIN_BUILD)/smoke/.
windows-smoke: windows build
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	WINE_RUN=$(abspath $(WINE_RUN)) scripts/windows/smoke.sh $(WIN_BUILD) $(BUILD)

# Pen tablets through WinTab under Wine, with a test wintab32.dll of our own
# that replays a scripted packet stream; also without the library and with
# one that opens no context. Screenshots in $(WIN_BUILD)/wintab-smoke/.
windows-wintab: windows build
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	WINE_RUN=$(abspath $(WINE_RUN)) scripts/windows/wintab_smoke.sh $(WIN_BUILD) $(BUILD)

# The session ended under Wine (wineboot --end-session) with a drawing
# unsaved: a rescue copy without a question, then the restarted program
# offers it and opens it; screenshots in $(WIN_BUILD)/session-end/.
windows-session-test: windows build
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WIN_SMOKE_PACKAGES)"
	WINE_RUN=$(abspath $(WINE_RUN)) scripts/windows/session_end.sh $(WIN_BUILD) $(BUILD)
