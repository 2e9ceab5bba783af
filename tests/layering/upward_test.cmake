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
put(game/puzzle/quoted_sdl.cpp "#include \"SDL.h\"")
put(game/puzzle/quoted_egl.cpp "#include \"EGL/egl.h\"")
put(game/puzzle/globals_not_gl.cpp "#include \"globals.h\"\n#include \"game/puzzle/rules.h\"")
put(game/puzzle/globals.h "#pragma once")
put(engine/quoted_mixer.cpp "#include \"SDL_mixer.h\"")
put(engine/to_gles.cpp "#include <GLES3/gl3.h>")
put(engine/quoted_gl.cpp "#include \"gl3.h\"")
put(engine/sdl/to_gl_header.cpp "#include <GL/gl.h>")
put(engine/gl/gl_renderer.cpp "#include <GLES3/gl3.h>\n#include \"gl_renderer.h\"")
put(engine/jni/to_khr.cpp "#include <KHR/khrplatform.h>")
put(shell/start.cpp "#include \"engine/node.h\"\n#include \"engine/jni/host_calls.h\"\n#include \"game/app/app.h\"\n#include \"start.h\"")
put(shell/start.h "#pragma once")
put(shell/to_sdl.cpp "#include <SDL.h>")
put(shell/to_desktop.cpp "#include \"desktop/options.h\"")
put(shell/to_backend.cpp "#include \"engine/gl/gl_renderer.h\"")
put(desktop/main.cpp "#include <SDL.h>\n#include <EGL/egl.h>\n#include \"engine/sdl/sdl_audio.h\"\n#include \"game/app/app.h\"\n#include \"shell/start.h\"")
put(desktop/options.h "#pragma once")
put(desktop/to_web.cpp "#include \"web/page.h\"")
put(web/page.h "#pragma once")
put(web/main.cpp "#include \"engine/gl/gl_renderer.h\"\n#include \"shell/start.h\"\n#include <GLES3/gl3.h>\n#include \"page.h\"")
put(web/to_desktop.cpp "#include \"desktop/options.h\"")
put(web/to_bench.cpp "#include \"bench/scenes.h\"")
put(web/to_sdl.cpp "#include \"SDL.h\"")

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
    "game/puzzle/to_tests.cpp: game may not include \"tests/support/harness.h\""
    "game/puzzle/quoted_sdl.cpp: the SDL header <SDL.h>"
    "game/puzzle/quoted_egl.cpp: the OpenGL/EGL header <EGL/egl.h>"
    "engine/quoted_mixer.cpp: the SDL header <SDL_mixer.h>"
    "engine/to_gles.cpp: the OpenGL/EGL header <GLES3/gl3.h>"
    "engine/quoted_gl.cpp: the OpenGL/EGL header <gl3.h>"
    "engine/sdl/to_gl_header.cpp: the OpenGL/EGL header <GL/gl.h>"
    "engine/jni/to_khr.cpp: the OpenGL/EGL header <KHR/khrplatform.h>"
    "shell/to_sdl.cpp: the SDL header <SDL.h>"
    "shell/to_desktop.cpp: shell may not include \"desktop/options.h\""
    "shell/to_backend.cpp: shell may not include \"engine/gl/gl_renderer.h\""
    "desktop/to_web.cpp: desktop may not include \"web/page.h\""
    "web/to_desktop.cpp: web may not include \"desktop/options.h\""
    "web/to_bench.cpp: web may not include \"bench/scenes.h\""
    "web/to_sdl.cpp: the SDL header <SDL.h>")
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
