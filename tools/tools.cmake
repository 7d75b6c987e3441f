# The database tool torvela-db: build, dump and edit database sets through their text
# description. The description format itself lives in src/store (the tests build their fixture
# databases with it); the host file handling is the tool's own.
# The build command and what it needs (the set on disk, the description's text) are a library of
# their own, which needs only the store and the platform: the demo database is built with it
# while the rest of the program and the tool still compile.
add_library(torvela_database_set STATIC
  ${CMAKE_CURRENT_LIST_DIR}/database_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/description_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_command.cpp)
target_include_directories(torvela_database_set PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                           ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(torvela_database_set PUBLIC torvela_store PRIVATE torvela_warnings)
add_executable(torvela_demo_builder ${CMAKE_CURRENT_LIST_DIR}/demo_builder.cpp)
target_link_libraries(torvela_demo_builder PRIVATE torvela_database_set torvela_warnings)
torvela_use_precompiled_headers(torvela_database_set)
torvela_use_precompiled_headers(torvela_demo_builder)

add_library(torvela_database_files STATIC)
target_link_libraries(torvela_database_files PUBLIC torvela_database_set torvela_core
                      PRIVATE torvela_warnings)

# utf8proc composes imported texts to NFC and decomposes the characters that code page 437 lacks
# for their transliteration.
target_link_libraries(torvela_database_files PRIVATE PkgConfig::UTF8PROC)

add_executable(torvela-db ${CMAKE_CURRENT_LIST_DIR}/torvela_db.cpp)
target_link_libraries(torvela-db PRIVATE torvela_database_files torvela_core torvela_warnings)
torvela_use_precompiled_headers(torvela_database_files)
torvela_use_precompiled_headers(torvela-db)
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
  ${CMAKE_CURRENT_LIST_DIR}/sync_cards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_commands.cpp
  ${CMAKE_BINARY_DIR}/generated/demo_files.cpp)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION share/torvela/demo
        PATTERN "*.cmake" EXCLUDE)
