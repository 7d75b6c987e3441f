# Fuzz target of the database description format (libFuzzer, clang only). The format's code is
# compiled into the target so that it is instrumented for coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_dbtool
    ${CMAKE_CURRENT_LIST_DIR}/dbtool_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_image.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_assemble.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_parse.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_words.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp)
  target_include_directories(fuzz_dbtool PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_dbtool PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_dbtool PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_dbtool PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_dbtool)
else()
  message(STATUS "fuzz_dbtool needs clang; skipped")
endif()
