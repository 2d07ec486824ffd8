# libFuzzer targets over the program's readers (`make fuzz`, build dir
# build-fuzz, compiled with clang). Off in normal builds. Every source of the
# program is built with coverage and the address and undefined-behaviour
# sanitizers, so a fuzz input that reads out of bounds or meets undefined
# behaviour stops the run with the input saved.
option(TARN_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARN_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++-19")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REPLACE "_fuzz" "" name ${name})
    add_executable(fuzz-${name} ${src})
    target_link_libraries(fuzz-${name} PRIVATE tarn_core)
    target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
  # Writes the seed corpus from the program's own encoders and the test
  # fixtures' writers; its output is committed under fuzz/corpus.
  add_executable(fuzz-seeds ${CMAKE_SOURCE_DIR}/fuzz/make_seeds.cpp)
  target_include_directories(fuzz-seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz-seeds PRIVATE tarn_core GTest::gtest)
endif()
