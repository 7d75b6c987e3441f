# Fuzz target of the reader window: text files of any bytes through the windows, the line
# table, the page layout with its dot lines, back_one_screen and the search. libFuzzer needs
# clang; the window code is compiled into the target so that it is instrumented for coverage.
torvela_fuzz_from_sources(fuzz_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/reader_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/reader/window.cpp
    ${PROJECT_SOURCE_DIR}/src/reader/byte_scan.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/text_form.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_names.cpp
    ${PROJECT_SOURCE_DIR}/src/store/text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/short_string.cpp)
