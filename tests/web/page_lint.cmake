# Runs the page package's npm test (ESLint and Prettier, at the versions of
# its lock file) on the page's sources, beside the node modules that the
# web build installed for the page.
#   cmake -DNPM=npm -DSOURCE=web/page -DDIR=build/web-build/web-parts/page/npm -P page_lint.cmake
foreach(item src examples.mjs eslint.config.js .prettierrc.json .prettierignore page.css index.html package.json)
  if(IS_DIRECTORY "${SOURCE}/${item}")
    file(REMOVE_RECURSE "${DIR}/${item}")
    file(COPY "${SOURCE}/${item}" DESTINATION "${DIR}")
  else()
    file(COPY_FILE "${SOURCE}/${item}" "${DIR}/${item}")
  endif()
endforeach()
execute_process(COMMAND "${NPM}" test WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the page's npm test failed: ${status}")
endif()
