# Tests of the playground page (tests/web/browser). web.page_syntax runs the
# page's highlighting of the rule format against the editor files' reference
# classes under node, with CodeMirror from the web build's page modules.
# web.browser drives headless chromium with puppeteer-core over the page of
# the web build, served by the test itself on 127.0.0.1; puppeteer-core is
# installed into the build tree from the committed lock file by the fixture
# web.browser.npm_ci and brings no browser of its own. Needs chromium, node
# and npm.
find_program(TAVRI_CHROMIUM NAMES chromium chromium-browser)
find_program(TAVRI_BROWSER_NODE node)
find_program(TAVRI_BROWSER_NPM npm)
if(TAVRI_BROWSER_NODE)
  add_test(NAME web.page_syntax
           COMMAND ${TAVRI_BROWSER_NODE} --test ${CMAKE_CURRENT_LIST_DIR}/browser/syntax.test.mjs)
  set_tests_properties(web.page_syntax PROPERTIES
    FIXTURES_REQUIRED tavri_web
    ENVIRONMENT "TAVRI_SOURCE=${PROJECT_SOURCE_DIR};TAVRI_PAGE_MODULES=${TAVRI_WEB_BUILD}/web-parts/page/npm/node_modules"
    TIMEOUT 120)
endif()
if(TAVRI_CHROMIUM AND TAVRI_BROWSER_NODE AND TAVRI_BROWSER_NPM)
  set(browser_dir ${CMAKE_CURRENT_BINARY_DIR}/browser)
  foreach(f package.json package-lock.json page.test.mjs)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/browser/${f} ${browser_dir}/${f} COPYONLY)
  endforeach()
  add_test(NAME web.browser.npm_ci
           COMMAND ${CMAKE_COMMAND} -DNPM=${TAVRI_BROWSER_NPM} -DDIR=${browser_dir}
                   -P ${PROJECT_SOURCE_DIR}/tests/editors/npm_ci.cmake)
  set_tests_properties(web.browser.npm_ci PROPERTIES FIXTURES_SETUP tavri_browser_modules TIMEOUT 600)
  add_test(NAME web.browser
           COMMAND ${TAVRI_BROWSER_NODE} --test --test-concurrency=1 ${browser_dir}/page.test.mjs
           WORKING_DIRECTORY ${browser_dir})
  set_tests_properties(web.browser PROPERTIES
    FIXTURES_REQUIRED "tavri_web;tavri_browser_modules"
    ENVIRONMENT "TAVRI_PAGE=${TAVRI_WEB_BUILD}/web;TAVRI_CHROMIUM=${TAVRI_CHROMIUM};TAVRI_EXAMPLES=${PROJECT_SOURCE_DIR}/examples"
    TIMEOUT 600)
endif()
