# The exported symbol of scaleView must be exactly what the VM derives from the class path.
# Run as: cmake -DROOT=<project root> -P jni_names_test.cmake
# With -DBAD=<text> it only mangles that text, which must stop the configure with an error.
include(${ROOT}/engine/jni/JniNames.cmake)

if(DEFINED BAD)
    rs_jni_mangle(got "${BAD}")
    message(STATUS "'${BAD}' was accepted as ${got}")
    return()
endif()

set(cases
    "org/rowshift/app/AppActivity|Java_org_rowshift_app_AppActivity_scaleView"
    "com/example/my_game/AppActivity|Java_com_example_my_1game_AppActivity_scaleView"
    "a_b/c__d/AppActivity|Java_a_1b_c_1_1d_AppActivity_scaleView"
    "org/game/Outer$AppActivity|Java_org_game_Outer_00024AppActivity_scaleView"
    "AppActivity|Java_AppActivity_scaleView")
set(failures 0)
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 class_path)
    list(GET fields 1 want)
    rs_jni_native_symbol(got "${class_path}" scaleView)
    if(NOT got STREQUAL want)
        message(SEND_ERROR "${class_path}: got ${got}, want ${want}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

# A method name with '_' is escaped too.
rs_jni_native_symbol(got "org/x/AppActivity" scale_view)
if(NOT got STREQUAL "Java_org_x_AppActivity_scale_1view")
    message(SEND_ERROR "scale_view: got ${got}")
    math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
