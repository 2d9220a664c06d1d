# The tools a truthful Debian package needs. Without dpkg-shlibdeps CPack would write a package
# that depends on none of the libraries the programs link; without file it stops half-way.
# Included by install.cmake (checked at configure time with VELANTA_PACKAGE) and run by cpack as
# the project's CPack configuration (checked whenever a DEB is made).
function(velanta_check_package_tools)
  set(missing)
  foreach(tool_and_package "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(velanta_tool_${tool} ${tool})
    if(NOT velanta_tool_${tool})
      list(APPEND missing "${tool} (Debian package ${package})")
      set(packages "${packages} ${package}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "The Debian package cannot be made: ${names} not found. "
                        "Install with: apt-get install${packages}")
  endif()
endfunction()

get_property(velanta_role GLOBAL PROPERTY CMAKE_ROLE)
if(velanta_role STREQUAL "CPACK" AND CPACK_GENERATOR STREQUAL "DEB")
  velanta_check_package_tools()
endif()
