# Address and undefined-behaviour sanitizers over the whole program and its
# tests (`make check-sanitize`, build dir build-asan). Off in normal builds.
# Undefined behaviour stops the program at its first report, so a test that
# meets it fails instead of printing a warning that nobody reads.
option(TARN_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(TARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

# The race detector over the tests that run work on the engine's threads
# (`make check-thread`, build dir build-tsan).
option(TARN_THREAD_SANITIZE "Build with -fsanitize=thread" OFF)
if(TARN_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
