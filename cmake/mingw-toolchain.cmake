# Cross-compiling for x86-64 Windows with Debian's mingw-w64 (posix thread
# model, for std::thread). TARN_WINLIBS names the prefix that
# scripts/windows/winlibs.sh fills with the static libraries; the program is
# linked fully static, so tarn.exe needs no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARN_MINGW}-windres)
set(CMAKE_AR ${TARN_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARN_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again and see only what is passed on.
if(NOT TARN_WINLIBS AND DEFINED ENV{TARN_WINLIBS})
  set(TARN_WINLIBS $ENV{TARN_WINLIBS})
endif()
set(ENV{TARN_WINLIBS} "${TARN_WINLIBS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARN_WINLIBS)

set(CMAKE_FIND_ROOT_PATH /usr/${TARN_MINGW} ${TARN_WINLIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only, even where an import library sits beside one.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# pkg-config looks at the cross-built libraries alone, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TARN_WINLIBS}/lib/pkgconfig:${TARN_WINLIBS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
