# Installing Velanta (cmake --install): the program and its launcher, the knowledge checker, the
# knowledge and help files, the desktop entry and the icons; and a Debian package of the same
# (cpack -G DEB). Included from gui.cmake once the program target exists.
include(GNUInstallDirs)

option(VELANTA_INSTALL "Install the program, its data and its desktop entry" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELANTA_INSTALL)
  return()
endif()

set(VELANTA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velanta)

# The program itself lives in libexec/velanta; the launcher bin/velanta starts it in a folder
# that holds the knowledge files (resources/install/velanta says which).
install(TARGETS velanta RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velanta)
install(PROGRAMS resources/install/velanta DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS velanta-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VELANTA_RUN_DIR}/templates.dat ${VELANTA_RUN_DIR}/values.dat ${VELANTA_HELP_FILE}
        DESTINATION ${VELANTA_DATA_DIR})

install(FILES resources/install/velanta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/velanta.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES resources/velanta-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME velanta.png)

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME velanta)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "Velanta")
  set(CPACK_PACKAGE_CONTACT "Velanta <${VELANTA_MAIL_ADDRESS}>")
  set(CPACK_PACKAGE_HOMEPAGE_URL "${VELANTA_WEB_ADDRESS}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rune divination with a Russian interface")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Velanta casts Elder Futhark rune spreads, shows each spread in a window of\nits own, interprets every rune in the context of its spread and saves the\ninterpretation as an RTF document. The interface and the help are in Russian.")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  # The libraries the programs link come from dpkg-shlibdeps; the fonts the pages and forms are
  # drawn with and Qt's Russian texts for its standard buttons are not linked, so they are named.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
  include(CPack)
endif()
