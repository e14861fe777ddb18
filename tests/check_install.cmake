# Installs into a fresh prefix and checks that every program arrives with
# its manual page and completions, that the examples, the README, the
# copyright file and the Vim files arrive, that the manual pages render without warnings, and that
# an install with --strip leaves the binaries without symbols.
#   cmake -DBUILD=dir -DPREFIX=dir -DPROGRAMS=a,b -DSOURCE=dir -DREADELF=path
#         -P check_install.cmake
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(variant plain strip)
  set(prefix "${PREFIX}-${variant}")
  file(REMOVE_RECURSE "${prefix}")
  set(args --install "${BUILD}" --prefix "${prefix}")
  if(variant STREQUAL "strip")
    list(APPEND args --strip)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "install (${variant}) failed: ${status}")
  endif()
endforeach()
set(prefix "${PREFIX}-plain")

set(expected share/doc/tavri/README.md
             share/doc/tavri/doc/behaviour.md
             share/doc/tavri/doc/node.md
             share/doc/tavri/copyright
             share/vim/vimfiles/syntax/tavri.vim
             share/vim/vimfiles/ftdetect/tavri.vim
             share/vim/vimfiles/ftplugin/tavri.vim)
foreach(prog IN LISTS programs)
  list(APPEND expected bin/${prog} share/man/man1/${prog}.1
                       share/bash-completion/completions/${prog}
                       share/zsh/site-functions/_${prog})
endforeach()
file(GLOB examples RELATIVE "${SOURCE}/examples" "${SOURCE}/examples/*")
list(LENGTH examples examplecnt)
if(examplecnt EQUAL 0)
  message(FATAL_ERROR "no examples in ${SOURCE}/examples")
endif()
foreach(example IN LISTS examples)
  foreach(f rules input expected)
    list(APPEND expected share/doc/tavri/examples/${example}/${f})
  endforeach()
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

find_program(GROFF groff)
if(GROFF)
  foreach(prog IN LISTS programs)
    execute_process(COMMAND ${GROFF} -man -Tutf8 -ww "${prefix}/share/man/man1/${prog}.1"
                    OUTPUT_QUIET ERROR_VARIABLE warnings)
    if(NOT warnings STREQUAL "")
      message(FATAL_ERROR "the manual page ${prog}.1 has warnings:\n${warnings}")
    endif()
  endforeach()
endif()

# Section names of a binary, one a line.
function(read_sections path outvar)
  execute_process(COMMAND "${READELF}" -S -W "${path}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf ${path}: ${status}")
  endif()
  set(${outvar} "${text}" PARENT_SCOPE)
endfunction()
foreach(prog IN LISTS programs)
  read_sections("${PREFIX}-plain/bin/${prog}" plain)
  read_sections("${PREFIX}-strip/bin/${prog}" stripped)
  if(NOT plain MATCHES "\\.symtab")
    message(FATAL_ERROR "the plain install of ${prog} has no symbols to strip")
  endif()
  if(stripped MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "install --strip left symbols in ${prog}:\n${stripped}")
  endif()
endforeach()

# Each installed program runs on its own and names itself on its about
# screen.
foreach(prog IN LISTS programs)
  execute_process(COMMAND "${prefix}/bin/${prog}" --about
                  RESULT_VARIABLE status OUTPUT_VARIABLE about)
  if(NOT status EQUAL 0 OR NOT about MATCHES "^${prog} ")
    message(FATAL_ERROR "installed ${prog} --about: status ${status}, output ${about}")
  endif()
endforeach()
