# Installs a folder's node modules with npm ci from the committed lock
# file, unless that same lock file has been installed already.
#   cmake -DNPM=path/to/npm -DDIR=dir -P npm_ci.cmake
set(stamp "${DIR}/node_modules/.tavri-installed-lock.json")
if(EXISTS "${stamp}")
  file(SHA256 "${DIR}/package-lock.json" want)
  file(SHA256 "${stamp}" have)
  if(want STREQUAL have)
    return()
  endif()
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci failed: ${status}")
endif()
file(COPY_FILE "${DIR}/package-lock.json" "${stamp}")
