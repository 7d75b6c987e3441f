# Fuzz target of torvela-db's CSV and vCard import (libFuzzer, clang only): the transfer code and
# the description format it builds its test set with, and the test set itself, are compiled into
# the target.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_transfer
    ${CMAKE_CURRENT_LIST_DIR}/transfer_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tools/record_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tools/csv_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tools/vcard_transfer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/contact_set.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/cp437.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_image.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_assemble.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_parse.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_text.cpp
    ${PROJECT_SOURCE_DIR}/src/store/database_words.cpp
    ${PROJECT_SOURCE_DIR}/src/store/record.cpp)
  target_include_directories(fuzz_transfer PRIVATE ${PROJECT_SOURCE_DIR}/src
                             ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(fuzz_transfer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_transfer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_transfer PRIVATE torvela_warnings)
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_transfer)
else()
  message(STATUS "fuzz_transfer needs clang; skipped")
endif()
