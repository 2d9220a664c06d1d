# The help engine (the program's own viewer of compiled help files, read with chmlib) and the
# help file. Included from gui.cmake; the program links velanta_help, the reader's tests
# velanta_help_reader.

option(VELANTA_HELP_ENGINE "Build the help viewer (needs chmlib)" ON)
if(VELANTA_HELP_ENGINE)
  find_path(CHMLIB_INCLUDE_DIR chm_lib.h)
  find_library(CHMLIB_LIBRARY chm)
endif()

# velanta_help_reader: the help file's reader and its sitemap parser, standard C++ (and chmlib),
# no Qt. velanta_help: the viewer and the help requests (help/Htmlhelp.h), on Qt.
add_library(velanta_help_reader STATIC help/Sitemap.cpp)
target_include_directories(velanta_help_reader PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_help_reader PUBLIC velanta_core velanta_options)
if(VELANTA_HELP_ENGINE AND CHMLIB_INCLUDE_DIR AND CHMLIB_LIBRARY)
  set(VELANTA_HAVE_HELP_ENGINE ON)
  target_sources(velanta_help_reader PRIVATE help/ChmFile.cpp)
  target_include_directories(velanta_help_reader PRIVATE ${CHMLIB_INCLUDE_DIR})
  target_link_libraries(velanta_help_reader PRIVATE ${CHMLIB_LIBRARY})
  add_library(velanta_help STATIC help/Htmlhelp.cpp help/HelpViewer.cpp help/HelpSearch.cpp)
  set_target_properties(velanta_help PROPERTIES AUTOMOC ON)
  target_link_libraries(velanta_help PUBLIC velanta_help_reader)
else()
  # Without chmlib the program has no help engine: every help request does nothing.
  set(VELANTA_HAVE_HELP_ENGINE OFF)
  message(STATUS "Building without the help viewer (VELANTA_HELP_ENGINE is off or chmlib is missing)")
  add_library(velanta_help STATIC help/HtmlhelpNone.cpp)
endif()
target_include_directories(velanta_help PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_help PUBLIC velanta_platform Qt6::Widgets)

# The compiled help file is committed (tools/build_help.sh makes it from resources/help/);
# the build only copies it into the run directory.
set(VELANTA_HELP_FILE ${PROJECT_SOURCE_DIR}/resources/Velanta.chm)
add_custom_command(OUTPUT ${VELANTA_RUN_DIR}/Velanta.chm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELANTA_RUN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELANTA_HELP_FILE} ${VELANTA_RUN_DIR}/Velanta.chm
  DEPENDS ${VELANTA_HELP_FILE}
  COMMENT "Copying Velanta.chm to the run directory" VERBATIM)
add_custom_target(velanta_helpfile ALL DEPENDS ${VELANTA_RUN_DIR}/Velanta.chm)
