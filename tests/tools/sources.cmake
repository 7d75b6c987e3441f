# Tests of tools/.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/check_command_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csv_transfer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/description_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/import_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sync_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transfer_tool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vcard_corpus_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vcard_transfer_test.cpp
)
