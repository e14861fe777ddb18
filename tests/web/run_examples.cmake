# Runs every example through one build of tavri (the one for Node): its
# rules on its input give its expected, byte for byte.
#   cmake -DTAVRI=path/to/tavri -DEXAMPLES=dir -DOUT=dir -P run_examples.cmake
file(GLOB dirs LIST_DIRECTORIES true "${EXAMPLES}/*")
file(MAKE_DIRECTORY "${OUT}")
set(count 0)
foreach(dir ${dirs})
  if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/expected")
    get_filename_component(name "${dir}" NAME)
    execute_process(
      COMMAND "${TAVRI}" -i "${dir}/input" -r "${dir}/rules" -o "${OUT}/${name}"
      RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: exit status ${status}: ${err}")
    endif()
    file(SHA256 "${OUT}/${name}" got)
    file(SHA256 "${dir}/expected" want)
    if(NOT got STREQUAL want)
      file(READ "${OUT}/${name}" text)
      message(FATAL_ERROR "${name}: output differs from expected:\n${text}")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no example found in ${EXAMPLES}")
endif()
message(STATUS "${count} examples give their expected")
