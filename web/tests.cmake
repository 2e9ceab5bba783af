# The engine's and the game's unit test suites compiled to WebAssembly and run under node, with
# the real file system (the assets and temporary folders), plus the page backends' own tests
# (tests/web/unit) against a stand-in localStorage. Benchmarks, fuzzers and the desktop's and
# JVM's tests are not built here.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

enable_testing()

find_program(RS_NODE node REQUIRED)
set(RS_TESTS "${RS_ROOT}/tests")
set(rs_node_link -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                 -sTOTAL_STACK=1048576)

add_library(rs_test_support STATIC ${RS_TESTS}/support/harness.cpp)
target_include_directories(rs_test_support PUBLIC ${RS_ROOT})
target_link_libraries(rs_test_support PUBLIC rs_engine gtest)
target_compile_definitions(rs_test_support PUBLIC ROWSHIFT_ASSET_DIR="${RS_ASSET_DIR}")

function(rs_node_test name)
    cmake_parse_arguments(T "" "FILTER" "SOURCES;LIBS;LINK" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} rs_test_support gtest gtest_main)
    target_compile_options(${name} PRIVATE ${rs_warnings})
    target_link_options(${name} PRIVATE ${rs_node_link} ${T_LINK})
    set_target_properties(${name} PROPERTIES SUFFIX ".js"
                          RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(filter)
    if(T_FILTER)
        set(filter "--gtest_filter=${T_FILTER}")
    endif()
    add_test(NAME wasm_${name}
             COMMAND ${RS_NODE} --no-experimental-fetch "${CMAKE_BINARY_DIR}/tests/${name}.js"
                     ${filter})
endfunction()

# Each suite is its folder's sources, found by name so that a test added or renamed there is
# built here too. Left out: the settings file's writer thread (no threads on the web), particles
# drawn through SDL, the solver's command line (it runs the desktop program).
function(rs_suite_sources out dir)
    file(GLOB sources CONFIGURE_DEPENDS ${RS_TESTS}/${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/(file_settings|particles|cli)_test\\.cpp$")
    set(${out} ${sources} PARENT_SCOPE)
endfunction()
foreach(dir engine game menu host shell solver)
    rs_suite_sources(rs_${dir}_sources ${dir})
endforeach()

# The file system under node makes a FIFO an ordinary file, so that one case cannot hold there.
rs_node_test(engine_tests FILTER "-AssetDirTest.AssetsAreReadByNameUnderTheRoot"
    SOURCES ${rs_engine_sources})
rs_node_test(game_tests LIBS rs_game rs_web SOURCES ${rs_game_sources})
rs_node_test(menu_tests LIBS rs_game rs_web SOURCES ${rs_menu_sources})
rs_node_test(host_tests LIBS rs_game rs_web SOURCES ${rs_host_sources})
rs_node_test(shell_tests LIBS rs_shell rs_game rs_web SOURCES ${rs_shell_sources})
# The solver's thread-count case needs threads, which the web build has not.
rs_node_test(solver_tests LIBS rs_solver rs_game rs_web
    FILTER "-SolverTest.SolutionsAreTheSameOnEveryRunAndThreadCount"
    SOURCES ${rs_solver_sources})
rs_node_test(web_backend_tests LIBS rs_game rs_web
    SOURCES ${RS_TESTS}/web/unit/backends_test.cpp
    LINK "--pre-js=${RS_TESTS}/web/unit/local_storage.js")
target_include_directories(web_backend_tests SYSTEM PRIVATE /usr/include/stb)

# Not a test: the WebAssembly half of the frame-time figure (docs/performance.md).
add_executable(frame_time ${RS_ROOT}/bench/frame_time.cpp)
target_link_libraries(frame_time PRIVATE rs_game rs_web rs_engine)
target_include_directories(frame_time PRIVATE ${RS_ROOT})
target_compile_definitions(frame_time PRIVATE ROWSHIFT_ASSET_DIR="${RS_ASSET_DIR}")
target_compile_options(frame_time PRIVATE ${rs_warnings})
target_link_options(frame_time PRIVATE ${rs_node_link})
set_target_properties(frame_time PROPERTIES SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
