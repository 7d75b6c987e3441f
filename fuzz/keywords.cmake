# Fuzz target fuzz_keywords (libFuzzer, clang only): see fuzz/keywords_fuzz.cpp.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_keywords ${CMAKE_CURRENT_LIST_DIR}/keywords_fuzz.cpp)
  target_link_libraries(fuzz_keywords PRIVATE torvela_core torvela_warnings)
  target_compile_options(fuzz_keywords PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_keywords PRIVATE -fsanitize=fuzzer)
  target_compile_options(torvela_core PRIVATE -fsanitize=fuzzer-no-link)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_keywords)
endif()
