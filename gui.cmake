# The Qt layers: velanta_platform (stand-ins for the component library) and the program.
# Included from the top-level CMakeLists.txt when VELANTA_BUILD_GUI is on.

add_library(velanta_platform STATIC
  platform/Actions.cpp
  platform/Application.cpp
  platform/Bitmaps.cpp
  platform/Cp1251.cpp
  platform/Dialogs.cpp
  platform/Mdi.cpp
  platform/RichEdit.cpp
  platform/RtfKeywords.cpp
  platform/RtfTokenizer.cpp
)
set_target_properties(velanta_platform PROPERTIES AUTOMOC ON)
target_include_directories(velanta_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_platform PUBLIC velanta_core Qt6::Widgets)

# The rune pictures, tool-bar images and icon as Qt resources (:/runes/01.bmp, :/buttons/05.png,
# :/velanta.png).
qt_add_resources(velanta_platform velanta_art PREFIX "/" BASE resources FILES
  resources/runes/01.bmp resources/runes/02.bmp resources/runes/03.bmp resources/runes/04.bmp resources/runes/05.bmp
  resources/runes/06.bmp resources/runes/07.bmp resources/runes/08.bmp resources/runes/09.bmp resources/runes/10.bmp
  resources/runes/11.bmp resources/runes/12.bmp resources/runes/13.bmp resources/runes/14.bmp resources/runes/15.bmp
  resources/runes/16.bmp resources/runes/17.bmp resources/runes/18.bmp resources/runes/19.bmp resources/runes/20.bmp
  resources/runes/21.bmp resources/runes/22.bmp resources/runes/23.bmp resources/runes/24.bmp resources/runes/25.bmp
  resources/runes/26.bmp resources/runes/27.bmp resources/runes/28.bmp resources/runes/29.bmp resources/runes/30.bmp
  resources/runes/31.bmp resources/runes/32.bmp resources/runes/33.bmp resources/runes/34.bmp resources/runes/35.bmp
  resources/runes/36.bmp resources/runes/37.bmp resources/runes/38.bmp resources/runes/39.bmp resources/runes/40.bmp
  resources/runes/41.bmp resources/runes/42.bmp resources/runes/43.bmp resources/runes/44.bmp resources/runes/45.bmp
  resources/runes/46.bmp resources/runes/47.bmp resources/runes/48.bmp resources/runes/49.bmp resources/runes/50.bmp
  resources/buttons/00.png resources/buttons/01.png resources/buttons/02.png resources/buttons/03.png resources/buttons/04.png
  resources/buttons/05.png resources/buttons/06.png resources/buttons/07.png resources/buttons/08.png resources/buttons/09.png
  resources/buttons/10.png resources/buttons/11.png resources/buttons/12.png resources/buttons/13.png resources/buttons/14.png
  resources/buttons/15.png resources/buttons/16.png resources/buttons/17.png resources/buttons/18.png resources/buttons/19.png
  resources/buttons/20.png resources/velanta.png resources/velanta-48.png
)

# The resource objects that Qt adds to velanta_platform name Qt6::Platform in the link line of
# every program that links it. When a parent project pulls Velanta in with add_subdirectory(),
# the Qt targets found here are not visible there unless made global.
if(TARGET Qt6::Platform)
  get_target_property(velanta_qt_dir Qt6::Platform SOURCE_DIR)
  if(velanta_qt_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    set_target_properties(Qt6::Platform PROPERTIES IMPORTED_GLOBAL TRUE)
  endif()
endif()

# The rune art: draws the pictures, tool-bar images and icon committed under resources/.
# Run by hand to regenerate them (QT_QPA_PLATFORM=offscreen velanta-runeart resources); not
# part of the build.
add_executable(velanta-runeart tools/runeart.cpp)
target_link_libraries(velanta-runeart PRIVATE Qt6::Gui velanta_core)

# The help engine and the help file.
include(help.cmake)

# The forms, as a library that the program and the tests link; the program adds its entry.
set(VELANTA_WEB_ADDRESS "https://velanta.example.org" CACHE STRING "The author's web address, shown in the About box")
set(VELANTA_MAIL_ADDRESS "velanta@example.org" CACHE STRING "The author's mail address, shown in the About box")
add_library(velanta_forms STATIC
  app/Main.cpp
  app/about.cpp
  interpret/interpret.cpp
  interpret/ReportViewer.cpp
  spread/ChildWin.cpp
  spread/RunePictures.cpp
)
set_target_properties(velanta_forms PROPERTIES AUTOMOC ON)
target_include_directories(velanta_forms PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(velanta_forms PRIVATE
  VELANTA_WEB_ADDRESS="${VELANTA_WEB_ADDRESS}"
  VELANTA_MAIL_ADDRESS="${VELANTA_MAIL_ADDRESS}")
target_link_libraries(velanta_forms PUBLIC velanta_platform velanta_help velanta_options)

# The program, in the build directory; it reads its knowledge and help files from its working
# directory, the run directory (scripts/run starts it there).
add_executable(velanta WIN32 app/main.cpp)
target_link_libraries(velanta PRIVATE velanta_forms)
set_target_properties(velanta PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  VS_DEBUGGER_WORKING_DIRECTORY ${VELANTA_RUN_DIR})
add_dependencies(velanta velanta_knowledge velanta_helpfile)

# Installing and packaging.
include(install.cmake)
