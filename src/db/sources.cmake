# Sources of src/db.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_search.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_layout.cpp
)
