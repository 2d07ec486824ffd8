# The Windows build: tarn.exe (the window program) beside tarn-cli.exe, both
# linked fully static against the libraries of scripts/windows/winlibs.sh.
# Included by CMakeLists.txt when cross-compiling with cmake/mingw-toolchain.cmake.

# Static archives carry none of their own dependencies: libtiff needs the
# JPEG and zlib archives after it on the link line, FreeType zlib.
set_property(TARGET TIFF::TIFF APPEND PROPERTY INTERFACE_LINK_LIBRARIES JPEG::JPEG ZLIB::ZLIB)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# Wide-character Win32 calls, the pointer (pen) API of Windows 8 and later.
target_compile_definitions(tarn_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0A00 WINVER=0x0A00)

set(TARN_VERSION_MAJOR 0)
set(TARN_VERSION_MINOR 6)
set(TARN_VERSION_PATCH 0)
set(TARN_WIN_DIR ${CMAKE_SOURCE_DIR}/src/platform/windows)
# The bridge without the process entry, shared by tarn.exe and the frame benchmark.
file(GLOB TARN_WIN_SOURCES CONFIGURE_DEPENDS ${TARN_WIN_DIR}/*.cpp)
list(REMOVE_ITEM TARN_WIN_SOURCES ${TARN_WIN_DIR}/main_windows.cpp)
add_library(tarn_win STATIC ${TARN_WIN_SOURCES})
target_link_libraries(tarn_win PUBLIC tarn_core user32 gdi32 comdlg32 shell32 ole32 uuid)

add_executable(tarn WIN32 ${TARN_WIN_DIR}/main_windows.cpp ${TARN_WIN_DIR}/tarn.rc)
target_link_libraries(tarn PRIVATE tarn_win)
# The icon and manifest are pulled in by the resource compiler.
set_source_files_properties(${TARN_WIN_DIR}/tarn.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/assets/windows/tarn.ico;${TARN_WIN_DIR}/tarn.manifest")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}/assets/windows -I${TARN_WIN_DIR}")
target_compile_definitions(tarn PRIVATE
  TARN_VERSION_MAJOR=${TARN_VERSION_MAJOR} TARN_VERSION_MINOR=${TARN_VERSION_MINOR}
  TARN_VERSION_PATCH=${TARN_VERSION_PATCH})

# The command-line companion reads its arguments in UTF-8 (the manifest's
# code page), like every path inside the program.
target_sources(tarn-cli PRIVATE ${TARN_WIN_DIR}/cli.rc)
set_source_files_properties(${TARN_WIN_DIR}/cli.rc PROPERTIES OBJECT_DEPENDS ${TARN_WIN_DIR}/tarn.manifest)

# The Explorer thumbnail handler.
include(${CMAKE_SOURCE_DIR}/cmake/WindowsThumbnails.cmake)

# Frame time of the window's paint under Windows or Wine (console program).
add_executable(tarn-framebench ${CMAKE_SOURCE_DIR}/bench/windows/frame_bench_windows.cpp)
target_link_libraries(tarn-framebench PRIVATE tarn_win)

# The Windows tests (tests/windows), run under Windows or Wine, when the
# cross-built googletest is there.
find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  file(GLOB TARN_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp)
  add_executable(tarn-wintests ${TARN_WIN_TESTS})
  target_link_libraries(tarn-wintests PRIVATE tarn_win GTest::gtest GTest::gtest_main shlwapi)
  # The thumbnail handler's tests load the DLL from beside the test program.
  add_dependencies(tarn-wintests tarn-thumbnails)
endif()

# A stand-in for a tablet driver's wintab32.dll that replays a scripted
# packet stream (the WinTab smoke test), in a folder of its own so that it
# never sits beside tarn.exe by accident.
add_library(wintab32-test SHARED ${CMAKE_SOURCE_DIR}/tests/windows/wintab32/wintab32.cpp)
target_include_directories(wintab32-test PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(wintab32-test PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(wintab32-test PRIVATE user32)
target_link_options(wintab32-test PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(wintab32-test PROPERTIES OUTPUT_NAME wintab32 PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/wintab-test)
