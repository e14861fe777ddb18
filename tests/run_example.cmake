# Runs one example: tavri on its input and rules, the result compared byte
# for byte with its expected file.
#   cmake -DTAVRI=path/to/tavri -DEXAMPLE=examples/name -DOUT=file -P run_example.cmake
# Included without EXAMPLE, it only defines tavri_check_example, for scripts
# that run many (tests/web/run_examples.cmake).

# Fails with what went wrong, each message begun by what.
function(tavri_check_example tavri example out what)
  execute_process(
    COMMAND "${tavri}" -i "${example}/input" -r "${example}/rules" -o "${out}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what}exit status ${status}: ${err}")
  endif()
  file(SHA256 "${out}" got)
  file(SHA256 "${example}/expected" want)
  if(NOT got STREQUAL want)
    file(READ "${out}" text)
    message(FATAL_ERROR "${what}output differs from expected:\n${text}")
  endif()
endfunction()

if(DEFINED EXAMPLE)
  tavri_check_example("${TAVRI}" "${EXAMPLE}" "${OUT}" "")
endif()
