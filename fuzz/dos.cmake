# Fuzz target for the DOS drives: any bytes as a name, as a directory of host names and as a
# text file, checked against the name rules and a plain line splitter. libFuzzer needs clang;
# the drives are compiled into the target so that they are instrumented for coverage.
torvela_fuzz_from_sources(fuzz_dos_names
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dos_names_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_names.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_drives.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_paths.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_files.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/host_files.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/rollback_journal.cpp)
