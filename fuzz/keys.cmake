# Fuzz target for the key decoder: any bytes, split into reads anywhere, decode without a
# crash and to the same keys as in one read. libFuzzer needs clang; the decoder is compiled
# into the target so that it is instrumented for coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_keys
    ${CMAKE_CURRENT_LIST_DIR}/keys_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_decoder.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_sequences.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_tables.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp)
  target_include_directories(fuzz_keys PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_keys PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_keys PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_keys PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_keys)
else()
  message(STATUS "fuzz_keys needs clang; skipped")
endif()
