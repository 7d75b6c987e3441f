# Sources of src/db.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database_screens.cpp
)
