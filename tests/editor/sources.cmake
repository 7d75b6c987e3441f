# Tests of src/editor.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/blocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_loop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_and_quit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_forms_test.cpp
)
