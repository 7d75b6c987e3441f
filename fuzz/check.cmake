# Fuzz target of torvela-db check and its repair (libFuzzer, clang only).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_check
    ${CMAKE_CURRENT_LIST_DIR}/check_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tools/database_check.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp)
  target_include_directories(fuzz_check PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  target_compile_options(fuzz_check PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_check PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_check PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_check)
else()
  message(STATUS "fuzz_check needs clang; skipped")
endif()
