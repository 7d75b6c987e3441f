# Tests of src/ui.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prompt_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
)
