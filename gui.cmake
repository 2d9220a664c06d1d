# The Qt layers: velanta_platform (the Qt services the windows share), velanta_help (help/),
# velanta_paged and velanta_printer (print/), velanta_forms (the windows) and the program.
# Included from the top-level CMakeLists.txt when VELANTA_BUILD_GUI is on.

add_library(velanta_platform STATIC
  platform/Actions.cpp
  platform/Application.cpp
  platform/Bitmaps.cpp
  platform/Appearance.cpp
  platform/DialogHelp.cpp
  platform/Dialogs.cpp
  platform/FirstPaint.cpp
  platform/Folders.cpp
  platform/HelpPages.cpp
  platform/Icons.cpp
  platform/KeyboardCues.cpp
  platform/LineLimit.cpp
  platform/LocalChannel.cpp
  platform/Menus.cpp
  platform/Settings.cpp
  platform/Mdi.cpp
  platform/QtText.cpp
  platform/RecentFiles.cpp
  platform/RichEdit.cpp
  platform/ScreenFit.cpp
)
set_target_properties(velanta_platform PROPERTIES AUTOMOC ON)
target_include_directories(velanta_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_platform PUBLIC velanta_core Qt6::Widgets)
# The local channel (one program per journal) is a socket of its own on Linux and macOS, Qt's
# local socket on Windows.
if(WIN32)
  target_link_libraries(velanta_platform PRIVATE Qt6::Network)
endif()

# The rune art: draws the pictures, tool-bar images and icon committed under resources/.
# Run by hand to regenerate them (QT_QPA_PLATFORM=offscreen velanta-runeart resources); not
# part of the build.
add_executable(velanta-runeart tools/runeart.cpp)
target_link_libraries(velanta-runeart PRIVATE Qt6::Gui velanta_core)

# The help engine and the help file.
include(help/help.cmake)

# Printing. The pages of a document (velanta_paged) serve the PDF export and the printer alike;
# velanta_printer puts them on a printer, with Qt Print Support: the print dialog's printing and
# the preview window. It knows the job (print/PagedDocument.h) and none of the forms.
add_library(velanta_paged STATIC print/PagedDocument.cpp print/PrintFonts.cpp)
target_include_directories(velanta_paged PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_paged PUBLIC Qt6::Gui velanta_options)
add_library(velanta_printer STATIC print/Printer.cpp)
set_target_properties(velanta_printer PROPERTIES AUTOMOC ON)
target_link_libraries(velanta_printer PUBLIC velanta_paged velanta_platform Qt6::PrintSupport velanta_options)

# The forms, as a library that the program and the tests link; the program adds its entry.
# The application's id: the desktop entry and the metainfo are named after it, and the program
# tells the desktop which entry is its own.
set(VELANTA_APP_ID org.example.velanta)
# The author's addresses, shown in the About box only when the build is given them.
set(VELANTA_WEB_ADDRESS "" CACHE STRING "The author's web address, shown in the About box; empty: none shown")
set(VELANTA_MAIL_ADDRESS "" CACHE STRING "The author's mail address, shown in the About box; empty: none shown")
add_library(velanta_forms STATIC
  app/CommandLine.cpp
  app/Instance.cpp
  app/Main.cpp
  app/SettingsForm.cpp
  app/MainActions.cpp
  app/StartUp.cpp
  app/about.cpp
  designer/DesignerForm.cpp
  designer/DesignGrid.cpp
  interpret/interpret.cpp
  interpret/ReportViewer.cpp
  print/JournalPrint.cpp
  print/PrintJob.cpp
  print/ReadingDocument.cpp
  journal/JournalForm.cpp
  journal/JournalKeeper.cpp
  journal/ReadingsModel.cpp
  journal/JournalWorker.cpp
  learning/LearningForm.cpp
  spread/ChildWin.cpp
  spread/RuneEntry.cpp
  spread/RuneGrid.cpp
  spread/RunePictures.cpp
  statistics/RuneChart.cpp
  statistics/StatisticsTab.cpp
  statistics/StatisticsView.cpp
)
set_target_properties(velanta_forms PROPERTIES AUTOMOC ON)
target_include_directories(velanta_forms PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(velanta_forms PRIVATE
  VELANTA_WEB_ADDRESS="${VELANTA_WEB_ADDRESS}"
  VELANTA_MAIL_ADDRESS="${VELANTA_MAIL_ADDRESS}"
  VELANTA_APP_ID="${VELANTA_APP_ID}"
  VELANTA_VERSION="${PROJECT_VERSION}")
target_link_libraries(velanta_forms PUBLIC velanta_platform velanta_help velanta_journal velanta_statistics_journal
                      velanta_learning_store velanta_designer velanta_printer velanta_options)

# The statistics view alone on a made-up journal, for looking at it by eye (light and dark
# palettes, any scale); not part of the program. Usage: velanta-statview [--readings N]
# [--favour RUNE] [--by-hand SHARE] [--seed N] [--period] [--search TEXT] [--size WxH] [--dark] [--shot FILE]
add_executable(velanta-statview tools/statview.cpp)
target_link_libraries(velanta-statview PRIVATE velanta_forms)

# The rune pictures, tool-bar images and icon (:/runes/01.bmp with :/runes/01@2x.png and @3x,
# :/buttons/05.png with @2x and @3x, :/icons/48x48/velanta.png),
# listed in resources/velanta.qrc, belong to the forms, which show them. The compiled resource is
# an object library of its own that every program linking the forms links in whole (so that its
# registration is not dropped from a static library); rcc's output needs no Qt headers and no Qt
# target, which keeps the build usable from a parent project's add_subdirectory().
# Stored uncompressed: the pictures are small, and inflating them cost more than reading them.
qt_add_resources(velanta_art_sources resources/velanta.qrc OPTIONS --no-compress)
add_library(velanta_art OBJECT ${velanta_art_sources})
target_sources(velanta_forms INTERFACE $<TARGET_OBJECTS:velanta_art>)

# The program, in the build directory. It reads the knowledge and the help file from its data
# folder (platform/Folders.h: <prefix>/share/velanta when installed, run/ beside it in the build)
# and lays the user's own knowledge files from ~/.local/share/velanta over them.
add_executable(velanta WIN32 app/Program.cpp)
target_link_libraries(velanta PRIVATE velanta_forms)
set_target_properties(velanta PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  VS_DEBUGGER_WORKING_DIRECTORY ${VELANTA_RUN_DIR})
add_dependencies(velanta velanta_knowledge velanta_helpfile)

# Installing and packaging.
include(install.cmake)
