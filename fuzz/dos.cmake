# Fuzz target of the DOS drives: name rules, short names and text lines from arbitrary bytes.
add_executable(fuzz_dos_names ${CMAKE_CURRENT_LIST_DIR}/dos_names_fuzz.cpp)
target_link_libraries(fuzz_dos_names PRIVATE torvela_core torvela_warnings)
target_compile_options(fuzz_dos_names PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_dos_names PRIVATE -fsanitize=fuzzer)
list(APPEND TORVELA_FUZZ_TARGETS fuzz_dos_names)
