# Run by ctest with an empty PATH: the package tools' check must stop with a message that names
# each missing tool and the Debian package to install.
include(${VELANTA_SOURCE_DIR}/packaging/PackageTools.cmake)
velanta_check_package_tools()
message(STATUS "the check found tools on an empty PATH")
