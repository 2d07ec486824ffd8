# tarn-thumbnails.dll, the Explorer thumbnail handler for .tarn files (an
# in-process COM server, registered per user by the installer), and
# tarn-thumbcheck.exe, which asks for a thumbnail as Explorer does, through
# the registry (the installer test). Included by cmake/Windows.cmake.
set(TARN_THUMBS_DIR ${CMAKE_SOURCE_DIR}/src/platform/windows/thumbnails)
add_library(tarn-thumbnails SHARED ${TARN_THUMBS_DIR}/thumbnail_handler.cpp ${TARN_THUMBS_DIR}/tarn-thumbnails.def)
set_target_properties(tarn-thumbnails PROPERTIES PREFIX "")
target_link_libraries(tarn-thumbnails PRIVATE tarn_core gdi32 ole32)
# Nothing but the system's own DLLs: Explorer loads it into its processes.
target_link_options(tarn-thumbnails PRIVATE -static -static-libgcc -static-libstdc++)

add_executable(tarn-thumbcheck ${CMAKE_SOURCE_DIR}/tests/windows/thumbnail_shell_check.cpp)
target_link_libraries(tarn-thumbcheck PRIVATE tarn_core ole32 shlwapi gdi32)
