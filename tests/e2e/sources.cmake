# End-to-end tests on a real terminal (tmux).
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/burst_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_screen_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/full_disk_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hand_over_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hang_up_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lock_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/loop_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouse_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printing_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reader_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spooler_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_forms_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tour_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typing_e2e_test.cpp
)
