# Tests of src/print.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/escape_codes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_print_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_e2e_test.cpp
)
