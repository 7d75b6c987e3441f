# Tests of src/app.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/burst_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hand_over_menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rollback_journal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/title_test.cpp
)
