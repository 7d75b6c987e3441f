# Sources of src/platform.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_drives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_sequences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_tables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouse_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_sink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files_read_ahead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_ahead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rollback_journal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/virtual_host.cpp
)
