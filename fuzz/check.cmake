# Fuzz target of torvela-db check and its repair (libFuzzer, clang only).
torvela_fuzz_from_sources(fuzz_check
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/check_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tools/database_check.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_image.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp
  INCLUDES
    ${PROJECT_SOURCE_DIR}/tools)
