# Fails when a source file includes upward, against the modules' one-way layering:
#   engine (its own folder)       only the engine
#   engine/<backend> (sdl, gl...) the engine and itself
#   game                          the engine, engine/jni (the host calls) and the game
#   shell                         the engine, engine/jni, the game and the shell
#   desktop                       anything but web
#   web                           anything but desktop and bench
# and when an SDL header is included outside engine/sdl and desktop, or an OpenGL, EGL or
# Khronos one outside engine/gl, desktop and web. Those are known by name, whatever the quotes:
# "SDL.h" is SDL's, not a file of the including folder.
#   cmake -DROOT=<source tree> -P tools/check_layering.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layering.cmake")
endif()

# The module of a path from the root: "engine", "engine/sdl", "game", "desktop", ..., or ""
# for anything else (a system or library header).
function(rs_module_of path out)
    if(path MATCHES "^engine/([^/]+)/")
        set(m "engine/${CMAKE_MATCH_1}")
    elseif(path MATCHES "^engine/[^/]+$")
        set(m "engine")
    elseif(path MATCHES "^(game|shell|desktop|web|tests|bench|tools|android)/")
        set(m "${CMAKE_MATCH_1}")
    else()
        set(m "")
    endif()
    set(${out} "${m}" PARENT_SCOPE)
endfunction()

function(rs_allowed from to out)
    set(ok FALSE)
    if(to STREQUAL from)
        set(ok TRUE)
    elseif(from STREQUAL "desktop")
        if(NOT to STREQUAL "web")
            set(ok TRUE)
        endif()
    elseif(from STREQUAL "web")
        if(NOT to MATCHES "^(desktop|bench)$")
            set(ok TRUE)
        endif()
    elseif(to STREQUAL "engine" AND from MATCHES "^(engine/.*|game|shell)$")
        set(ok TRUE)
    elseif(from MATCHES "^(game|shell)$" AND to STREQUAL "engine/jni")
        set(ok TRUE)
    elseif(from STREQUAL "shell" AND to STREQUAL "game")
        set(ok TRUE)
    endif()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

# The libraries whose headers are kept to a few modules: a folder of theirs, or a file name of
# theirs given with no folder.
set(sdl_allowed engine/sdl desktop)
set(sdl_folders "^SDL2?/")
set(sdl_names "^SDL[A-Za-z0-9_]*\\.h$")
set(gl_allowed engine/gl desktop web)
set(gl_folders "^(GL|GLES[0-9]*|EGL|KHR)/")
set(gl_names "^(gl|glext|glu|glx|glcorearb|gl[23][0-9]*(ext|platform)?|egl|eglext|eglplatform|khrplatform)\\.h$")

set(problems "")
set(checked 0)
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/engine/*" "${ROOT}/game/*"
     "${ROOT}/shell/*" "${ROOT}/desktop/*" "${ROOT}/web/*")
foreach(file ${files})
    if(NOT file MATCHES "\\.(h|hh|hpp|c|cc|cpp|inl)$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    rs_module_of("${file}" from)
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        if(included MATCHES "${sdl_folders}" OR included MATCHES "${sdl_names}")
            if(NOT from IN_LIST sdl_allowed)
                list(APPEND problems "${file}: the SDL header <${included}> outside engine/sdl and desktop")
            endif()
            continue()
        endif()
        if(included MATCHES "${gl_folders}" OR included MATCHES "${gl_names}")
            if(NOT from IN_LIST gl_allowed)
                list(APPEND problems "${file}: the OpenGL/EGL header <${included}> outside engine/gl, desktop and web")
            endif()
            continue()
        endif()
        set(path "${included}")
        if(path MATCHES "^\\.\\.?/" OR (line MATCHES "\"" AND NOT path MATCHES "/"))
            # Relative to the including file.
            get_filename_component(abs "${ROOT}/${dir}/${path}" ABSOLUTE)
            file(RELATIVE_PATH path "${ROOT}" "${abs}")
        endif()
        rs_module_of("${path}" to)
        if(to STREQUAL "")
            continue()
        endif()
        rs_allowed("${from}" "${to}" ok)
        if(NOT ok)
            list(APPEND problems "${file}: ${from} may not include \"${included}\" (${to})")
        endif()
    endforeach()
endforeach()

list(LENGTH problems count)
if(count GREATER 0)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${count} include(s) against the layering:\n  ${text}")
endif()
message(STATUS "layering: ${checked} files, every include one way")
