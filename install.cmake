# Installing Velanta (cmake --install): the program and its launcher, the knowledge checker, the
# knowledge and help files, the desktop entry, the AppStream metainfo, the icons, the manual
# pages and the Debian documents; and a Debian package of the same (cpack -G DEB, or
# scripts/package, which also checks the package). Included from gui.cmake once the program
# target exists.
include(GNUInstallDirs)

option(VELANTA_INSTALL "Install the program, its data and its desktop entry" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELANTA_INSTALL)
  return()
endif()
option(VELANTA_PACKAGE "Check at configure time that the tools the Debian package needs are there" OFF)

# The application's id: the desktop entry and the metainfo are named after it, and the program
# tells the desktop which entry is its own (QGuiApplication::setDesktopFileName).
set(VELANTA_APP_ID org.example.velanta)
set(VELANTA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velanta)
set(VELANTA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/velanta)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program itself lives in libexec/velanta and reads its knowledge and help files from its
# data folder, share/velanta beside it (platform/Folders.h), with the user's own knowledge files
# from ~/.local/share/velanta laid over them, wherever it is started; the launcher bin/velanta
# starts it.
install(TARGETS velanta RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velanta)
install(PROGRAMS resources/install/velanta DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS velanta-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VELANTA_RUN_DIR}/templates.dat ${VELANTA_RUN_DIR}/values.dat ${VELANTA_HELP_FILE}
        DESTINATION ${VELANTA_DATA_DIR})

# The desktop entry, the metainfo and the screenshots it names. AppStream wants web addresses
# for the homepage and the screenshots, so they are in the metainfo only when the build is given
# the project's web address.
set(VELANTA_METAINFO_LINKS "")
if(NOT VELANTA_WEB_ADDRESS STREQUAL "")
  file(READ resources/install/metainfo-links.xml.in velanta_links)
  string(REGEX REPLACE "^<!--[^>]*-->\n" "" velanta_links "${velanta_links}")
  string(CONFIGURE "${velanta_links}" VELANTA_METAINFO_LINKS @ONLY)
endif()
configure_file(resources/install/${VELANTA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VELANTA_APP_ID}.metainfo.xml @ONLY)
install(FILES resources/install/${VELANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${VELANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY resources/screenshots/ DESTINATION ${VELANTA_DATA_DIR}/screenshots FILES_MATCHING PATTERN "*.png")

# The icon: drawn as SVG and at every size of the hicolor theme by the art tool.
install(FILES resources/icons/velanta.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES resources/icons/${size}x${size}/velanta.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual pages (English, and Russian beside them) and the Debian changelog, compressed as
# Debian keeps them: gzip -9 without a name or time stamp, so that every build gives the same
# bytes.
if(UNIX)
  find_program(VELANTA_GZIP gzip REQUIRED)
  set(velanta_compressed)
  function(velanta_gzip source output)
    get_filename_component(dir ${output} DIRECTORY)
    string(REGEX REPLACE "\\.gz$" "" plain ${output})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
      COMMAND ${VELANTA_GZIP} -9nf ${plain}
      DEPENDS ${source} VERBATIM)
    set(velanta_compressed ${velanta_compressed} ${output} PARENT_SCOPE)
  endfunction()
  foreach(page velanta velanta-check)
    foreach(lang_dir man1 ru/man1)
      velanta_gzip(${PROJECT_SOURCE_DIR}/man/${lang_dir}/${page}.1 ${PROJECT_BINARY_DIR}/man/${lang_dir}/${page}.1.gz)
    endforeach()
  endforeach()
  velanta_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  add_custom_target(velanta_documents ALL DEPENDS ${velanta_compressed})
  install(DIRECTORY ${PROJECT_BINARY_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR} FILES_MATCHING PATTERN "*.1.gz")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz packaging/copyright
          DESTINATION ${VELANTA_DOC_DIR})
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME velanta)
endif()

if(PROJECT_IS_TOP_LEVEL)
  include(packaging/PackageTools.cmake)
  if(VELANTA_PACKAGE)
    velanta_check_package_tools()
  endif()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME velanta)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_PACKAGE_VENDOR "Velanta")
  # The package names the maintainer as its changelog and copyright file do, whatever the
  # About box shows; a homepage only when the build is given one.
  set(VELANTA_PACKAGE_MAIL "${VELANTA_MAIL_ADDRESS}")
  if(VELANTA_PACKAGE_MAIL STREQUAL "")
    set(VELANTA_PACKAGE_MAIL "velanta@example.org")
  endif()
  set(CPACK_PACKAGE_CONTACT "The Velanta developers <${VELANTA_PACKAGE_MAIL}>")
  if(NOT VELANTA_WEB_ADDRESS STREQUAL "")
    set(CPACK_PACKAGE_HOMEPAGE_URL "${VELANTA_WEB_ADDRESS}")
  endif()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rune divination with a Russian interface")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Velanta casts Elder Futhark rune spreads, shows each spread in a window of\nits own, interprets every rune in the context of its spread and saves the\ninterpretation as an RTF document. The interface and the help are in Russian.")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  set(CPACK_STRIP_FILES ON)
  # The libraries the programs link, Qt's print support among them, come from dpkg-shlibdeps
  # (without it no package is made: packaging/PackageTools.cmake). The fonts the pages, forms
  # and printed documents are drawn with are not linked, so they are named; so are Qt's Russian
  # texts, without which every standard dialog and button of a Russian program reads in English.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
  # Checked again when the package is made, for a build configured without VELANTA_PACKAGE;
  # after the staging install the binaries lose the sections Debian strips.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/PackageTools.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/StripSections.cmake)
  set(CPACK_VELANTA_STRIP ${CMAKE_STRIP})
  include(CPack)
endif()
