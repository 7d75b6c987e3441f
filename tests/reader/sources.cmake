# Tests of src/reader.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/byte_scan_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
)
