# The Qt layers: velanta_platform (the Qt services the windows share), velanta_help (help/),
# velanta_forms (the windows) and the program.
# Included from the top-level CMakeLists.txt when VELANTA_BUILD_GUI is on.

add_library(velanta_platform STATIC
  platform/Actions.cpp
  platform/Application.cpp
  platform/Bitmaps.cpp
  platform/Dialogs.cpp
  platform/Folders.cpp
  platform/HelpPages.cpp
  platform/Icons.cpp
  platform/KeyboardCues.cpp
  platform/LineLimit.cpp
  platform/Settings.cpp
  platform/Mdi.cpp
  platform/QtText.cpp
  platform/RecentFiles.cpp
  platform/RichEdit.cpp
  platform/ScreenFit.cpp
  platform/BuiltInImages.cpp
  platform/Masking.cpp
  platform/Modules.cpp
)
set_target_properties(velanta_platform PROPERTIES AUTOMOC ON)
target_include_directories(velanta_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_platform PUBLIC velanta_core Qt6::Widgets)

# Pictures decoded at build time (platform/BuiltInImages.h), laid out in the order they are first
# shown: the tool bar's images at 16 pixels and the icon's sizes offered to the window system
# (drawn at start), the larger tool-bar images, then the rune pictures masked.
add_executable(velanta-pixels tools/pixels.cpp platform/Masking.cpp)
target_include_directories(velanta-pixels PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta-pixels PRIVATE Qt6::Gui velanta_options)
set(velanta_pixel_files)
set(velanta_pixel_arguments)
function(velanta_pixels name file)
  set(velanta_pixel_files ${velanta_pixel_files} ${PROJECT_SOURCE_DIR}/resources/${file} PARENT_SCOPE)
  set(velanta_pixel_arguments ${velanta_pixel_arguments} ${name}=${PROJECT_SOURCE_DIR}/resources/${file} PARENT_SCOPE)
endfunction()
foreach(scale "" "@2x" "@3x")
  foreach(i RANGE 0 20)
    string(REGEX REPLACE "^(.)$" "0\\1" number ${i})
    velanta_pixels(buttons/${number}${scale}.png buttons/${number}${scale}.png)
  endforeach()
  if(scale STREQUAL "")
    foreach(size 16 22 24 32 48 64)
      velanta_pixels(icons/${size}x${size}/velanta.png icons/${size}x${size}/velanta.png)
    endforeach()
  endif()
endforeach()
foreach(i RANGE 1 50)
  string(REGEX REPLACE "^(.)$" "0\\1" number ${i})
  velanta_pixels(masked:masked/runes/${number}.bmp runes/${number}.bmp)
endforeach()
set(velanta_pixels_source ${CMAKE_CURRENT_BINARY_DIR}/BuiltInPixels.cpp)
add_custom_command(OUTPUT ${velanta_pixels_source}
  # A sanitized build's tool must not fail the build over what Qt keeps to the end of the run.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:velanta-pixels>
          ${velanta_pixels_source} ${velanta_pixel_arguments}
  DEPENDS velanta-pixels ${velanta_pixel_files}
  COMMENT "Decoding the tool-bar images, the icon and the rune pictures" VERBATIM)
target_sources(velanta_platform PRIVATE ${velanta_pixels_source})

# The rune art: draws the pictures, tool-bar images and icon committed under resources/.
# Run by hand to regenerate them (QT_QPA_PLATFORM=offscreen velanta-runeart resources); not
# part of the build.
add_executable(velanta-runeart tools/runeart.cpp)
target_link_libraries(velanta-runeart PRIVATE Qt6::Gui velanta_core)

# A module of the program (platform/Modules.h): `library` behind the entry points in `source`,
# built beside the program and loaded when first used. Whatever the module takes in from the
# static libraries stays its own (--exclude-libs); those libraries are position-independent.
set_target_properties(velanta_core velanta_platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
function(velanta_module target source library)
  add_library(${target} MODULE ${source})
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_link_libraries(${target} PRIVATE ${library})
  if(UNIX AND NOT APPLE)
    target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
  endif()
endfunction()

# The help engine and the help file.
include(help/help.cmake)

# Printing. The pages of a document (velanta_paged) serve the PDF export and the printer alike;
# putting them on a printer (velanta_printer, on Qt Print Support) is the module velanta-print,
# which the program loads when the user first prints or previews, so that it starts without
# Qt's printing library. Tests and benchmarks link velanta_printer directly.
add_library(velanta_paged STATIC print/PagedDocument.cpp print/PrintFonts.cpp)
set_target_properties(velanta_paged PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(velanta_paged PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_paged PUBLIC Qt6::Gui velanta_options)
add_library(velanta_printer STATIC print/Printer.cpp)
set_target_properties(velanta_printer PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
target_link_libraries(velanta_printer PUBLIC velanta_paged velanta_platform Qt6::PrintSupport velanta_options)
velanta_module(velanta-print print/PrinterModule.cpp velanta_printer)

# The forms, as a library that the program and the tests link; the program adds its entry.
# The application's id: the desktop entry and the metainfo are named after it, and the program
# tells the desktop which entry is its own.
set(VELANTA_APP_ID org.example.velanta)
# The author's addresses, shown in the About box only when the build is given them.
set(VELANTA_WEB_ADDRESS "" CACHE STRING "The author's web address, shown in the About box; empty: none shown")
set(VELANTA_MAIL_ADDRESS "" CACHE STRING "The author's mail address, shown in the About box; empty: none shown")
add_library(velanta_forms STATIC
  app/CommandLine.cpp
  app/Main.cpp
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
  spread/ChildWin.cpp
  spread/RuneEntry.cpp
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
target_link_libraries(velanta_forms PUBLIC velanta_designer)
target_link_libraries(velanta_forms PUBLIC velanta_platform velanta_help velanta_journal velanta_statistics velanta_paged velanta_options)
# The printing module, loaded by print/PrintJob.cpp from beside the program.
target_compile_definitions(velanta_forms PRIVATE VELANTA_PRINT_MODULE="$<TARGET_FILE_NAME:velanta-print>")
add_dependencies(velanta_forms velanta-print)

# The statistics view alone on a made-up journal, for looking at it by eye (light and dark
# palettes, any scale); not part of the program. Usage: velanta-statview [--readings N]
# [--favour RUNE] [--by-hand SHARE] [--seed N] [--size WxH] [--dark] [--shot FILE]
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

# The program, in the build directory; it reads its knowledge and help files from its working
# directory, the run directory (scripts/run starts it there).
# A program of the windows: Qt's libraries come first among those it needs, so that the
# loader, which looks every symbol up in that order, finds Qt's (nearly all of them, the Qt
# libraries' own among them) without asking SQLite first.
function(velanta_link_program target)
  if(UNIX AND NOT APPLE)
    # Given among the options, which stand before everything else on the linker's line.
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" "$<TARGET_LINKER_FILE:Qt6::Widgets>"
                        "$<TARGET_LINKER_FILE:Qt6::Gui>" "$<TARGET_LINKER_FILE:Qt6::Core>" "LINKER:--pop-state")
  endif()
  target_link_libraries(${target} PRIVATE velanta_forms)
endfunction()

add_executable(velanta WIN32 app/main.cpp)
velanta_link_program(velanta)
set_target_properties(velanta PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  VS_DEBUGGER_WORKING_DIRECTORY ${VELANTA_RUN_DIR})
add_dependencies(velanta velanta_knowledge velanta_helpfile)

# Installing and packaging.
include(install.cmake)
