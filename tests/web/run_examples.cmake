# Runs every example through one build of tavri (the one for Node): its
# rules on its input give its expected, byte for byte.
#   cmake -DTAVRI=path/to/tavri -DEXAMPLES=dir -DOUT=dir -P run_examples.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../run_example.cmake)
file(GLOB dirs LIST_DIRECTORIES true "${EXAMPLES}/*")
file(MAKE_DIRECTORY "${OUT}")
set(count 0)
foreach(dir ${dirs})
  if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/expected")
    get_filename_component(name "${dir}" NAME)
    tavri_check_example("${TAVRI}" "${dir}" "${OUT}/${name}" "${name}: ")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no example found in ${EXAMPLES}")
endif()
message(STATUS "${count} examples give their expected")
