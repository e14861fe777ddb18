# The JavaScript module's tests (api_test.mjs, node --test) on the package
# the web build made (${TAVRI_WEB_BUILD}/npm), compared with the native
# programs of this build. Included by CMakeLists.txt here, which found
# node (NODE_PROGRAM) and named the web build.
add_test(NAME web.api
  COMMAND ${NODE_PROGRAM} --test ${CMAKE_CURRENT_SOURCE_DIR}/api_test.mjs)
set_tests_properties(web.api PROPERTIES
  FIXTURES_REQUIRED tavri_web
  TIMEOUT 600
  ENVIRONMENT "TAVRI_NPM_DIR=${TAVRI_WEB_BUILD}/npm;TAVRI_BINARY=$<TARGET_FILE:tavri>;TAVRI_TRACE_BINARY=$<TARGET_FILE:tavri-trace>;TAVRI_LINT_BINARY=$<TARGET_FILE:tavri-lint>;TAVRI_EXAMPLES=${PROJECT_SOURCE_DIR}/examples")
