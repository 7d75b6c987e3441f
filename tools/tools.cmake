# The database tool torvela-db: build, dump and edit database sets through their text
# description. The description format itself lives in src/store (the tests build their fixture
# databases with it); the host file handling is the tool's own.
add_library(torvela_database_files STATIC ${CMAKE_CURRENT_LIST_DIR}/database_files.cpp)
target_include_directories(torvela_database_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(torvela_database_files PUBLIC torvela_core PRIVATE torvela_warnings)

# utf8proc composes imported texts to NFC and decomposes the characters that code page 437 lacks
# for their transliteration.
target_link_libraries(torvela_database_files PRIVATE PkgConfig::UTF8PROC)

add_executable(torvela-db ${CMAKE_CURRENT_LIST_DIR}/torvela_db.cpp)
target_link_libraries(torvela-db PRIVATE torvela_database_files torvela_core torvela_warnings)
install(TARGETS torvela-db RUNTIME DESTINATION bin)
# Completion of its commands and options, where bash-completion and zsh look for them.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/torvela-db.bash
        DESTINATION share/bash-completion/completions RENAME torvela-db)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/_torvela-db
        DESTINATION share/zsh/site-functions)

# The demo database inside the tool, for `torvela-db demo DIR`.
file(GLOB TORVELA_EMBEDDED_DEMO CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/files/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/demo_files.cpp
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/generated/demo_files.cpp
          -DSOURCE=${PROJECT_SOURCE_DIR}/demo -P ${PROJECT_SOURCE_DIR}/demo/embed.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/demo/embed.cmake ${PROJECT_SOURCE_DIR}/demo/torvela.txt
          ${PROJECT_SOURCE_DIR}/demo/recipes.txt ${TORVELA_EMBEDDED_DEMO}
  COMMENT "Embedding the demo database"
  VERBATIM)
target_sources(torvela_database_files PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/check_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vcard_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/description_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_cards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_commands.cpp
  ${CMAKE_BINARY_DIR}/generated/demo_files.cpp)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION share/torvela/demo
        PATTERN "*.cmake" EXCLUDE)
