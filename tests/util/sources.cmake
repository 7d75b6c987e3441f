# Tests of src/util.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/directory_browser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_command_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utilities_test.cpp
)
