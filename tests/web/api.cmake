# The JavaScript module's tests (api_test.mjs, node --test) on the package
# the web build made (${TAVRI_WEB_BUILD}/npm), compared with the native
# programs of this build. Included by CMakeLists.txt here, which found
# node (NODE_PROGRAM) and named the web build.
add_test(NAME web.api
  COMMAND ${NODE_PROGRAM} --test ${CMAKE_CURRENT_SOURCE_DIR}/api_test.mjs)
set_tests_properties(web.api PROPERTIES
  FIXTURES_REQUIRED tavri_web
  TIMEOUT 600
  ENVIRONMENT "TAVRI_NPM_DIR=${TAVRI_WEB_BUILD}/npm;TAVRI_BINARY=$<TARGET_FILE:tavri>;TAVRI_TRACE_BINARY=$<TARGET_FILE:tavri-trace>;TAVRI_LINT_BINARY=$<TARGET_FILE:tavri-lint>;TAVRI_TEST_BINARY=$<TARGET_FILE:tavri-test>;TAVRI_EXAMPLES=${PROJECT_SOURCE_DIR}/examples")

# The module's checks, from web/api's package: its typings under
# tsc --strict, as a user's code meets them (types/api-usage.ts), and the
# names of the JavaScript in web/ and here (names_check.mjs). TypeScript
# is installed into the build tree from web/api's lock file by the fixture
# web.api.npm_ci; npm run check in web/api runs the same two.
set(api_npm ${CMAKE_CURRENT_BINARY_DIR}/api-npm)
foreach(f package.json package-lock.json)
  configure_file(${PROJECT_SOURCE_DIR}/web/api/${f} ${api_npm}/${f} COPYONLY)
endforeach()
add_test(NAME web.api.npm_ci
  COMMAND ${CMAKE_COMMAND} -DNPM=${NPM_PROGRAM} -DDIR=${api_npm}
          -P ${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake)
set_tests_properties(web.api.npm_ci PROPERTIES FIXTURES_SETUP tavri_api_modules TIMEOUT 600)
add_test(NAME web.api.types
  COMMAND ${api_npm}/node_modules/.bin/tsc -p ${CMAKE_CURRENT_SOURCE_DIR}/types/tsconfig.json)
add_test(NAME web.api.names
  COMMAND ${NODE_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/names_check.mjs
  WORKING_DIRECTORY ${api_npm})
set_tests_properties(web.api.types web.api.names PROPERTIES FIXTURES_REQUIRED tavri_api_modules)
