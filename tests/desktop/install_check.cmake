# Installs the build into a fresh prefix and runs the installed program from there, far from
# the source tree, to see that it finds the assets installed with it.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(program "${PREFIX}/bin/rowshift")
if(NOT EXISTS "${program}" OR NOT EXISTS "${PREFIX}/share/rowshift/assets/Mainscreen_BG.png")
    message(FATAL_ERROR "the program or its assets were not installed under ${PREFIX}")
endif()
execute_process(COMMAND "${program}" --headless --frames 5 --screenshot shot.png
                        --data-dir "${PREFIX}/data"
                WORKING_DIRECTORY "${PREFIX}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the installed program failed (${rc}):\n${err}")
endif()
string(FIND "${err}" "assets \"${PREFIX}/share/rowshift/assets\"" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the installed program did not use its installed assets:\n${err}")
endif()
if(NOT EXISTS "${PREFIX}/shot.png")
    message(FATAL_ERROR "no screenshot from the installed program")
endif()
file(REMOVE_RECURSE "${PREFIX}")
