# The Qt layers: velanta_platform (stand-ins for the component library) and the program.
# Included from the top-level CMakeLists.txt when VELANTA_BUILD_GUI is on.

add_library(velanta_platform STATIC
  platform/Actions.cpp
  platform/Application.cpp
  platform/Bitmaps.cpp
  platform/Cp1251.cpp
  platform/Dialogs.cpp
  platform/Icons.cpp
  platform/Mdi.cpp
  platform/RichEdit.cpp
  platform/RtfKeywords.cpp
  platform/RtfTokenizer.cpp
)
set_target_properties(velanta_platform PROPERTIES AUTOMOC ON)
target_include_directories(velanta_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_platform PUBLIC velanta_core Qt6::Widgets)

# The rune pictures, tool-bar images and icon as Qt resources (:/runes/01.bmp, with the larger
# drawings :/runes/01@2x.png and @3x; :/buttons/05.png, @2x, @3x; :/icons/48x48/velanta.png).
set(velanta_art_files)
foreach(number RANGE 0 50)
  if(number LESS 10)
    set(number 0${number})
  endif()
  if(number LESS_EQUAL 20)
    list(APPEND velanta_art_files resources/buttons/${number}.png resources/buttons/${number}@2x.png
         resources/buttons/${number}@3x.png)
  endif()
  if(number GREATER 0)
    list(APPEND velanta_art_files resources/runes/${number}.bmp resources/runes/${number}@2x.png
         resources/runes/${number}@3x.png)
  endif()
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND velanta_art_files resources/icons/${size}x${size}/velanta.png)
endforeach()
qt_add_resources(velanta_platform velanta_art PREFIX "/" BASE resources FILES ${velanta_art_files})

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
target_link_libraries(velanta-runeart PRIVATE Qt6::Gui velanta_options)

# The help engine and the help file.
include(help.cmake)

# The forms, as a library that the program and the tests link; the program adds its entry.
# The application's id: the desktop entry and the metainfo are named after it, and the program
# tells the desktop which entry is its own.
set(VELANTA_APP_ID org.example.velanta)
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
  VELANTA_MAIL_ADDRESS="${VELANTA_MAIL_ADDRESS}"
  VELANTA_APP_ID="${VELANTA_APP_ID}")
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
