# Fuzz target of the reader window: text files of any bytes through the windows, the line
# table, the page layout with its dot lines, back_one_screen and the search. libFuzzer needs
# clang; the window code is compiled into the target so that it is instrumented for coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_reader
    ${CMAKE_CURRENT_LIST_DIR}/reader_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/reader/window.cpp
    ${PROJECT_SOURCE_DIR}/src/reader/byte_scan.cpp
    ${PROJECT_SOURCE_DIR}/src/store/text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/short_string.cpp)
  target_include_directories(fuzz_reader PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_reader PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_reader PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_reader PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_reader)
else()
  message(STATUS "fuzz_reader needs clang; skipped")
endif()
