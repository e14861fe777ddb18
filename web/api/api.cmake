# The JavaScript module API (web/api): the three programs, and tavri-test
# for test() (each rule file run in the program itself, as
# src/cases/jobhere.cpp does it), built for the browser, a worker and Node
# as ES module factories with an in-memory file system, each run a fresh
# instance, and index.js / index.d.ts around them.
# Output: ${TAVRI_NPM_DIR}/index.js, index.d.ts, lib/web/worker.js and
# lib/web/<program>.mjs + .wasm. README-api.md is the API's part of the
# package's README (web/CMakeLists.txt puts it there).
set(TAVRI_API_DIR ${CMAKE_CURRENT_LIST_DIR})

# The factory's settings: no run at load (callMain runs it), the runtime
# ended by exit() (the core ends every run so), memory that grows, and the
# standard streams byte for byte through FS.init (index.js). The loader is
# built for the web and workers only, and index.js hands it the compiled
# module: its Node branch would ask for require and __dirname, which an ES
# module has not, and would add process-wide handlers at every run.
set(TAVRI_API_LINK_OPTIONS
  -sMODULARIZE=1
  -sEXPORT_ES6=1
  -sEXPORT_NAME=Tavriprogram
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=4GB
  -sENVIRONMENT=web,worker
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
)

set(TAVRI_API_PROGRAMS)
function(tavri_api_program name main)
  set(target tavri_web_${name})
  string(REPLACE "-" "_" target ${target})
  add_executable(${target} ${main})
  target_link_libraries(${target} PRIVATE ${ARGN})
  tavri_target_options(${target})
  target_link_options(${target} PRIVATE ${TAVRI_API_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    SUFFIX .mjs
    RUNTIME_OUTPUT_DIRECTORY ${TAVRI_NPM_DIR}/lib/web)
  set(TAVRI_API_PROGRAMS ${TAVRI_API_PROGRAMS} ${target} PARENT_SCOPE)
endfunction()

tavri_api_program(tavri ${PROJECT_SOURCE_DIR}/src/programs/tavri_main.cpp tavri_core)
tavri_api_program(tavri-trace ${PROJECT_SOURCE_DIR}/src/programs/tavri_trace_main.cpp tavri_trace_core)
tavri_api_program(tavri-lint ${PROJECT_SOURCE_DIR}/src/programs/tavri_lint_main.cpp tavri_lintcore)
tavri_api_program(tavri-test ${PROJECT_SOURCE_DIR}/src/programs/tavri_test_main.cpp tavri_cases)

# The module itself, copied as it is; the worker beside the programs.
set(TAVRI_API_COPIES)
foreach(file index.js index.d.ts lib/web/worker.js)
  get_filename_component(source ${file} NAME)
  add_custom_command(OUTPUT ${TAVRI_NPM_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${TAVRI_API_DIR}/${source} ${TAVRI_NPM_DIR}/${file}
    DEPENDS ${TAVRI_API_DIR}/${source})
  list(APPEND TAVRI_API_COPIES ${TAVRI_NPM_DIR}/${file})
endforeach()
add_custom_target(tavri_api ALL DEPENDS ${TAVRI_API_COPIES} ${TAVRI_API_PROGRAMS})
