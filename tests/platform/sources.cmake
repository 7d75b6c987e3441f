# Tests of src/platform.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dos_drives_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_names_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouse_driver_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_sink_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files_read_ahead_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_ahead_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_blocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_renderer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_page_test.cpp
)
