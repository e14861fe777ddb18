# Runs one example: tavri on its input and rules, the result compared byte
# for byte with its expected file.
#   cmake -DTAVRI=path/to/tavri -DEXAMPLE=examples/name -DOUT=file -P run_example.cmake
execute_process(
  COMMAND "${TAVRI}" -i "${EXAMPLE}/input" -r "${EXAMPLE}/rules" -o "${OUT}"
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
file(SHA256 "${OUT}" got)
file(SHA256 "${EXAMPLE}/expected" want)
if(NOT got STREQUAL want)
  file(READ "${OUT}" text)
  message(FATAL_ERROR "output differs from expected:\n${text}")
endif()
