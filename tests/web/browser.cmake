# Tests of the playground page (tests/web/browser). web.page_lint runs the
# page package's npm test, ESLint and Prettier, on its sources (see
# page_lint.cmake). web.page_syntax runs the
# page's highlighting of the rule format against the editor files' reference
# classes under node, with CodeMirror from the web build's page modules.
# web.browser and the suites beside it drive headless chromium with
# puppeteer-core over the page of the web build, served by the tests
# themselves on 127.0.0.1; puppeteer-core and axe-core are installed into
# the build tree from the committed lock file by the fixture
# web.browser.npm_ci, and bring no browser of their own. Needs chromium,
# node and npm.
find_program(TAVRI_CHROMIUM NAMES chromium chromium-browser)
find_program(TAVRI_BROWSER_NODE node)
find_program(TAVRI_BROWSER_NPM npm)
if(TAVRI_BROWSER_NPM)
  add_test(NAME web.page_lint
           COMMAND ${CMAKE_COMMAND} -DNPM=${TAVRI_BROWSER_NPM} -DSOURCE=${PROJECT_SOURCE_DIR}/web/page
                   -DDIR=${TAVRI_WEB_BUILD}/web-parts/page/npm -P ${CMAKE_CURRENT_LIST_DIR}/page_lint.cmake)
  set_tests_properties(web.page_lint PROPERTIES FIXTURES_REQUIRED tavri_web TIMEOUT 300)
endif()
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
  foreach(f package.json package-lock.json harness.mjs page.test.mjs defects.test.mjs layout.test.mjs
            cases.test.mjs
            screenshot.mjs)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/browser/${f} ${browser_dir}/${f} COPYONLY)
  endforeach()
  add_test(NAME web.browser.npm_ci
           COMMAND ${CMAKE_COMMAND} -DNPM=${TAVRI_BROWSER_NPM} -DDIR=${browser_dir}
                   -P ${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake)
  set_tests_properties(web.browser.npm_ci PROPERTIES FIXTURES_SETUP tavri_browser_modules TIMEOUT 600)
  # web.browser: the page's controls; web.browser.defects: the defects
  # found in use, each with its reproduction; web.browser.layout: the
  # layout at three widths, dark mode, axe-core, the trace and the plot,
  # with screenshots left in ${browser_dir}/screenshots.
  foreach(suite page defects layout cases)
    set(name web.browser.${suite})
    if(suite STREQUAL "page")
      set(name web.browser)
    endif()
    add_test(NAME ${name}
             COMMAND ${TAVRI_BROWSER_NODE} --test --test-concurrency=1 ${browser_dir}/${suite}.test.mjs
             WORKING_DIRECTORY ${browser_dir})
    set_tests_properties(${name} PROPERTIES
      FIXTURES_REQUIRED "tavri_web;tavri_browser_modules"
      ENVIRONMENT "TAVRI_PAGE=${TAVRI_WEB_BUILD}/web;TAVRI_CHROMIUM=${TAVRI_CHROMIUM};TAVRI_EXAMPLES=${PROJECT_SOURCE_DIR}/examples;TAVRI_SCREENSHOTS=${browser_dir}/screenshots"
      TIMEOUT 600)
  endforeach()
endif()
