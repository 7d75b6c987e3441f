# Tests of src/db.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_only_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/search_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hand_over_test.cpp
)
