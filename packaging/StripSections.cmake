# Run by cpack after the staging install: removes from every ELF file the .comment and .note
# sections (compiler versions and notes no program reads), as Debian's own packaging does.
file(GLOB_RECURSE velanta_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS velanta_staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VELANTA_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Cannot strip ${file}")
    endif()
  endif()
endforeach()
