# Fuzz target fuzz_menu (libFuzzer, clang only): see fuzz/menu_fuzz.cpp.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_menu ${CMAKE_CURRENT_LIST_DIR}/menu_fuzz.cpp)
  target_link_libraries(fuzz_menu PRIVATE torvela_core torvela_warnings)
  target_compile_options(fuzz_menu PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_menu PRIVATE -fsanitize=fuzzer)
  target_compile_options(torvela_core PRIVATE -fsanitize=fuzzer-no-link)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_menu)
endif()
