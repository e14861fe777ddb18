# What `cmake --install` puts where, and the Debian package made from it.
# Every program of TAVRI_PROGRAMS brings its binary, its manual page and
# its completions; the examples, the README and its documents and the Vim
# files go once.
#
#   cmake --install build --strip                 binaries without symbols
#   cd build && cpack -G DEB                      tavri_VERSION_ARCH.deb
include(GNUInstallDirs)

foreach(prog IN LISTS TAVRI_PROGRAMS)
  install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/${prog}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # bash-completion loads completions/NAME when NAME is first completed,
  # and zsh finds _NAME on its function path: one script serves all.
  install(FILES ${PROJECT_SOURCE_DIR}/completion/tavri.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${prog})
  install(FILES ${PROJECT_SOURCE_DIR}/completion/_tavri
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions
          RENAME _${prog})
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents the README links to, where its links find them.
install(FILES ${PROJECT_SOURCE_DIR}/doc/behaviour.md ${PROJECT_SOURCE_DIR}/doc/node.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
# The licence, in the form Debian reads from share/doc/PACKAGE/copyright.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Vim reads share/vim/vimfiles when it is installed under the same prefix
# (Debian's Vim does for /usr).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)

# For tests/check_package.sh: what the package must hold.
file(WRITE "${PROJECT_BINARY_DIR}/package-facts.txt"
  "programs=${TAVRI_PROGRAMS}\nversion=${PROJECT_VERSION}\n")

# The Debian package. The binaries are linked statically, so the package
# depends on nothing.
set(CPACK_PACKAGE_NAME tavri)
set(CPACK_PACKAGE_VENDOR "the tavri developers")
set(CPACK_PACKAGE_CONTACT "the tavri developers <tavri@example.org>")
# A Debian package states its licence in share/doc/tavri/copyright (above);
# the other CPack generators show this file.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for Markov algorithms")
set(CPACK_PACKAGE_DESCRIPTION [=[
tavri reads a word (any bytes) and a file of substitution rules, rewrites
the word by the rules of a Markov algorithm (normal algorithm) and writes
the result, byte for byte.

The package holds the programs, their manual pages, example rule sets,
completion for bash and zsh, and Vim highlighting of rule files.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# Debian compresses manual pages; the staged tree is adjusted before packing.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzipmanpages.cmake)
include(CPack)
