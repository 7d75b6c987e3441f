# Tests of src/store.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database_text_test.cpp
)
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_layout_test.cpp
)
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_io_test.cpp
)
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sample_set_test.cpp
)
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database_tool_test.cpp
)
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp
)
