# The Linux window program build/tarn: a GTK 3 host over tarn_core. The
# platform-free half of the host (src/platform/gtk/*.cpp not ending in
# _gtk.cpp: the key table, the dialog rules, dropped URIs, clipboard types)
# is built and tested everywhere; the GTK half only where pkg-config finds
# gtk+-3.0.
file(GLOB TARN_LINUX_SOURCES CONFIGURE_DEPENDS src/platform/gtk/*.cpp)
set(TARN_GTK_SOURCES ${TARN_LINUX_SOURCES})
list(FILTER TARN_LINUX_SOURCES EXCLUDE REGEX "_gtk\\.cpp$")
list(FILTER TARN_GTK_SOURCES INCLUDE REGEX "_gtk\\.cpp$")
list(FILTER TARN_GTK_SOURCES EXCLUDE REGEX "/(main|frame)_gtk\\.cpp$")
add_library(tarn_linux STATIC ${TARN_LINUX_SOURCES})
target_link_libraries(tarn_linux PUBLIC tarn_core)
target_link_libraries(tarn-tests PRIVATE tarn_linux)

pkg_check_modules(GTK3 IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(CAIRO IMPORTED_TARGET cairo)
if(GTK3_FOUND AND CAIRO_FOUND)
  # The frame copy needs only cairo: its test and benchmark do without GTK.
  add_library(tarn_frame STATIC src/platform/gtk/frame_gtk.cpp)
  target_link_libraries(tarn_frame PUBLIC tarn_core PkgConfig::CAIRO)
  target_link_libraries(tarn-tests PRIVATE tarn_frame)
  target_link_libraries(tarn-bench PRIVATE tarn_frame)
  add_library(tarn_gtk STATIC ${TARN_GTK_SOURCES})
  target_link_libraries(tarn_gtk PUBLIC tarn_linux tarn_frame PkgConfig::GTK3)
  add_executable(tarn src/platform/gtk/main_gtk.cpp)
  target_link_libraries(tarn PRIVATE tarn_gtk)
  # The real window under a virtual X server (scripts/linux/smoke.sh); it
  # reports "skipped" where the GUI tools are not beside the repository.
  add_test(NAME gtk_smoke COMMAND ${CMAKE_SOURCE_DIR}/scripts/linux/smoke.sh
    $<TARGET_FILE:tarn> ${CMAKE_BINARY_DIR}/smoke)
  set_tests_properties(gtk_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  # The session's end: SIGTERM and a session manager on a private bus
  # leave a rescue copy of the unsaved drawing (scripts/linux/session_end.sh).
  add_test(NAME gtk_session_end COMMAND ${CMAKE_SOURCE_DIR}/scripts/linux/session_end.sh
    $<TARGET_FILE:tarn> $<TARGET_FILE:tarn-cli> ${CMAKE_BINARY_DIR}/session-end)
  set_tests_properties(gtk_session_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  # The window at GDK's scale 2: sharp 2 x 2 pixels and strokes under the pointer.
  add_test(NAME gtk_hidpi COMMAND ${CMAKE_SOURCE_DIR}/scripts/linux/hidpi.sh
    $<TARGET_FILE:tarn> $<TARGET_FILE:tarn-cli> ${CMAKE_BINARY_DIR}/hidpi)
  set_tests_properties(gtk_hidpi PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  # The GTK half against other programs on a real X display (tests/gtk_display).
  file(GLOB TARN_GTK_DISPLAY_TESTS CONFIGURE_DEPENDS tests/gtk_display/*.cpp)
  add_executable(tarn-gtk-tests ${TARN_GTK_DISPLAY_TESTS})
  target_link_libraries(tarn-gtk-tests PRIVATE tarn_gtk GTest::gtest)
  add_test(NAME gtk_display COMMAND ${CMAKE_SOURCE_DIR}/scripts/linux/under_x.sh $<TARGET_FILE:tarn-gtk-tests>)
  set_tests_properties(gtk_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
else()
  message(STATUS "gtk+-3.0 not found: build/tarn, its frame test and benchmark and its smoke test are left out")
  set_source_files_properties(bench/bench_gtk_blit.cpp tests/gtk_frame_test.cpp PROPERTIES HEADER_FILE_ONLY ON)
endif()
