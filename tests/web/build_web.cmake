# Configures and builds the WebAssembly build (emcmake) of the source in a
# folder of the native build, for the web tests. No build type is given, as
# in the README's command, so the tests get the build a user gets.
#   cmake -DSOURCE=dir -DBUILD=dir [-DLAUNCHER=ccache] -P build_web.cmake
if(NOT DEFINED ENV{NODE_PATH})
  # Debian's emscripten runs its optimizer on the system's Node modules.
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
set(launcher "")
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(
  COMMAND emcmake ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} ${launcher}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the WebAssembly build failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j2 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the WebAssembly build failed: ${status}")
endif()
