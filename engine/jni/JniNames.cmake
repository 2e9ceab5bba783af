# Names that follow from the host activity's class path (ROWSHIFT_HOST_CLASS).

# JNI's short name of a class path, as used in exported native symbols:
# "org/my_app/AppActivity" -> "org_my_1app_AppActivity". Only ASCII identifier characters,
# '$' and '/' can appear in a class path we build for.
function(rs_jni_mangle out class_path)
    if(NOT class_path MATCHES "^[A-Za-z_$][A-Za-z0-9_$]*(/[A-Za-z_$][A-Za-z0-9_$]*)*$")
        message(FATAL_ERROR
            "ROWSHIFT_HOST_CLASS '${class_path}' is not a class path such as org/rowshift/app/AppActivity")
    endif()
    # '_' first: the escapes added after it contain '_' themselves.
    string(REPLACE "_" "_1" mangled "${class_path}")
    string(REPLACE "$" "_00024" mangled "${mangled}")
    string(REPLACE "/" "_" mangled "${mangled}")
    set(${out} "${mangled}" PARENT_SCOPE)
endfunction()

# The exported symbol of the host activity's native method `method`.
function(rs_jni_native_symbol out class_path method)
    rs_jni_mangle(mangled "${class_path}")
    string(REPLACE "_" "_1" method_mangled "${method}")
    set(${out} "Java_${mangled}_${method_mangled}" PARENT_SCOPE)
endfunction()

# Writes `source` (a Java file of package org.rowshift.app whose class is AppActivity) to
# `dest_dir`, moved to the package of `class_path`. `out` gets the written file's path.
function(rs_java_for_host_class out source dest_dir class_path)
    get_filename_component(simple "${class_path}" NAME)
    if(NOT simple STREQUAL "AppActivity")
        message(FATAL_ERROR "ROWSHIFT_HOST_CLASS '${class_path}': the host class must be named AppActivity")
    endif()
    get_filename_component(package_dir "${class_path}" DIRECTORY)
    if(package_dir STREQUAL "")
        message(FATAL_ERROR "ROWSHIFT_HOST_CLASS '${class_path}': the host class needs a package")
    endif()
    string(REPLACE "/" "." package "${package_dir}")
    file(READ "${source}" text)
    string(REPLACE "package org.rowshift.app;" "package ${package};" text "${text}")
    set(dest "${dest_dir}/${class_path}.java")
    rs_write_if_changed("${dest}" "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    set(${out} "${dest}" PARENT_SCOPE)
endfunction()

# Writes `text` to `path` only when it differs, so what depends on the file is not rebuilt on
# every configure.
function(rs_write_if_changed path text)
    set(old "")
    if(EXISTS "${path}")
        file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()
