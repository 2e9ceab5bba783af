# The engine/gl drawing benchmark: a headless OpenGL ES 3 context and the SDL pixel sources.
target_link_libraries(gl_bench PRIVATE rs_desktop_gl rs_engine_gl rs_engine_sdl)
