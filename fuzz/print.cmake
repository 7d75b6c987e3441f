# Fuzz target for escape-code texts: splitting, taking codes one by one, converting numbers.
# libFuzzer needs clang; the code under test is compiled into the target so that it is
# instrumented for coverage.
torvela_fuzz_from_sources(fuzz_print
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/print/escape_codes.cpp
    ${PROJECT_SOURCE_DIR}/src/store/text.cpp)
