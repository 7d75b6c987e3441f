# Fuzz target of the database description format (libFuzzer, clang only). The format's code is
# compiled into the target so that it is instrumented for coverage.
torvela_fuzz_from_sources(fuzz_dbtool
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dbtool_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_image.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_assemble.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_parse.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_words.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp)
