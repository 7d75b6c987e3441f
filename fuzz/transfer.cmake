# Fuzz target of torvela-db's CSV and vCard import (libFuzzer, clang only): the transfer code and
# the description format it builds its test set with, and the test set itself, are compiled into
# the target.
torvela_fuzz_from_sources(fuzz_transfer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/transfer_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tools/record_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tools/csv_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tools/vcard_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tools/import_text.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/contact_set.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/dos_names.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_image.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_assemble.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_parse.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_words.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp
  INCLUDES
    ${PROJECT_SOURCE_DIR}/tools
    ${PROJECT_SOURCE_DIR}/tests)
if(TARGET fuzz_transfer)
  # The import composes and transliterates its texts with utf8proc, as torvela-db does.
  target_link_libraries(fuzz_transfer PRIVATE PkgConfig::UTF8PROC)
endif()
