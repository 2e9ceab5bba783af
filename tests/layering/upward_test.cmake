cmake_minimum_required(VERSION 3.20)
# Builds a small tree with one include of each kind the layering allows and each kind it
# refuses, runs the check on it and expects exactly the refused ones to be reported.
file(REMOVE_RECURSE "${WORK}")
function(put path text)
    file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

put(engine/node.h "#pragma once\n#include <vector>\n#include \"engine/geometry.h\"")
put(engine/geometry.h "#pragma once")
put(engine/to_game.h "#include \"game/app/app.h\"")
put(engine/to_sdl_backend.cpp "#include \"engine/sdl/sdl_audio.h\"")
put(engine/relative_up.cpp "#include \"../game/app/app.h\"")
put(engine/sdl/sdl_audio.h "#include <SDL.h>\n#include \"engine/node.h\"\n#include \"sdl_fonts.h\"")
put(engine/sdl/sdl_fonts.h "#include <SDL_ttf.h>")
put(engine/sdl/to_gl.cpp "#include \"engine/gl/gl_renderer.h\"")
put(engine/gl/gl_renderer.h "#include \"engine/node.h\"\n#include <SDL2/SDL_video.h>")
put(engine/jni/host_calls.h "#pragma once")
put(game/app/app.h "#include \"engine/node.h\"\n#include \"engine/jni/host_calls.h\"\n#include \"game/puzzle/rules.h\"")
put(game/puzzle/rules.h "#pragma once")
put(game/puzzle/to_desktop.cpp "#include \"desktop/options.h\"")
put(game/puzzle/to_sdl.cpp "  #  include <SDL.h>")
put(game/puzzle/to_backend.cpp "#include \"engine/sdl/sdl_audio.h\"")
put(game/puzzle/to_tests.cpp "#include \"tests/support/harness.h\"")
put(desktop/main.cpp "#include <SDL.h>\n#include \"engine/sdl/sdl_audio.h\"\n#include \"game/app/app.h\"")
put(desktop/options.h "#pragma once")
put(web/main.cpp "#include \"desktop/options.h\"\n#include \"engine/gl/gl_renderer.h\"")

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with upward includes:\n${report}")
endif()
set(refused
    "engine/to_game.h: engine may not include \"game/app/app.h\""
    "engine/to_sdl_backend.cpp: engine may not include \"engine/sdl/sdl_audio.h\""
    "engine/relative_up.cpp: engine may not include \"../game/app/app.h\""
    "engine/sdl/to_gl.cpp: engine/sdl may not include \"engine/gl/gl_renderer.h\""
    "engine/gl/gl_renderer.h: the SDL header <SDL2/SDL_video.h>"
    "game/puzzle/to_desktop.cpp: game may not include \"desktop/options.h\""
    "game/puzzle/to_sdl.cpp: the SDL header <SDL.h>"
    "game/puzzle/to_backend.cpp: game may not include \"engine/sdl/sdl_audio.h\""
    "game/puzzle/to_tests.cpp: game may not include \"tests/support/harness.h\"")
foreach(line ${refused})
    string(FIND "${report}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "not reported: ${line}\n${report}")
    endif()
endforeach()
list(LENGTH refused expected)
if(NOT report MATCHES "${expected} include\\(s\\) against the layering")
    message(FATAL_ERROR "expected ${expected} refusals, and only those:\n${report}")
endif()
