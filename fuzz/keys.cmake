# Fuzz target for the key decoder: any bytes, split into reads anywhere, decode without a
# crash and to the same keys as in one read. libFuzzer needs clang; the decoder is compiled
# into the target so that it is instrumented for coverage.
torvela_fuzz_from_sources(fuzz_keys
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/keys_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_decoder.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_sequences.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/key_tables.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp)
