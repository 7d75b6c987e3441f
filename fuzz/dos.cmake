# Fuzz target for the DOS drives: any bytes as a name, as a directory of host names and as a
# text file, checked against the name rules and a plain line splitter. libFuzzer needs clang;
# the drives are compiled into the target so that they are instrumented for coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_dos_names
    ${CMAKE_CURRENT_LIST_DIR}/dos_names_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_names.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_drives.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_paths.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_files.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/host_files.cpp)
  target_include_directories(fuzz_dos_names PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_dos_names PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_dos_names PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_dos_names PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_dos_names)
else()
  message(STATUS "fuzz_dos_names needs clang; skipped")
endif()
