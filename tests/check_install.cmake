# Installs into a fresh prefix and checks that the binaries and the manual
# pages arrive, and that the manual pages render without warnings.
#   cmake -DBUILD=dir -DPREFIX=dir -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${status}")
endif()
foreach(f bin/tavri share/man/man1/tavri.1 bin/tavri-trace share/man/man1/tavri-trace.1)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
find_program(GROFF groff)
if(GROFF)
  foreach(page tavri.1 tavri-trace.1)
    execute_process(COMMAND ${GROFF} -man -Tutf8 -ww "${PREFIX}/share/man/man1/${page}"
                    OUTPUT_QUIET ERROR_VARIABLE warnings)
    if(NOT warnings STREQUAL "")
      message(FATAL_ERROR "the manual page ${page} has warnings:\n${warnings}")
    endif()
  endforeach()
endif()
