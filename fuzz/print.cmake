# Fuzz target for escape-code texts: splitting, taking codes one by one, converting numbers.
# libFuzzer needs clang; the code under test is compiled into the target so that it is
# instrumented for coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_print
    ${CMAKE_CURRENT_LIST_DIR}/print_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/print/escape_codes.cpp
    ${PROJECT_SOURCE_DIR}/src/store/text.cpp)
  target_include_directories(fuzz_print PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_print PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_print PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_print PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_print)
else()
  message(STATUS "fuzz_print needs clang; skipped")
endif()
