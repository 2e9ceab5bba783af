# pugixml and zlib for WebAssembly, from Debian's source packages (no prebuilt part is used).
set(RS_THIRD_PARTY "${CMAKE_BINARY_DIR}/third_party")
if(NOT EXISTS "${RS_THIRD_PARTY}/unpacked.stamp")
    message(STATUS "Fetching the Debian sources of pugixml and zlib into ${RS_THIRD_PARTY}")
    execute_process(COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/fetch-sources.sh" "${RS_THIRD_PARTY}"
                    RESULT_VARIABLE rs_fetch)
    if(NOT rs_fetch EQUAL 0)
        message(FATAL_ERROR "Could not fetch the sources of pugixml and zlib (see above)")
    endif()
endif()

add_library(rs_pugixml STATIC "${RS_THIRD_PARTY}/pugixml/src/pugixml.cpp")
target_include_directories(rs_pugixml SYSTEM PUBLIC "${RS_THIRD_PARTY}/pugixml/src")

set(rs_zlib_dir "${RS_THIRD_PARTY}/zlib")
add_library(rs_zlib STATIC
    ${rs_zlib_dir}/adler32.c ${rs_zlib_dir}/crc32.c ${rs_zlib_dir}/inffast.c
    ${rs_zlib_dir}/inflate.c ${rs_zlib_dir}/inftrees.c ${rs_zlib_dir}/zutil.c
    ${rs_zlib_dir}/deflate.c ${rs_zlib_dir}/trees.c ${rs_zlib_dir}/compress.c
    ${rs_zlib_dir}/uncompr.c)
target_include_directories(rs_zlib SYSTEM PUBLIC "${rs_zlib_dir}")
target_compile_definitions(rs_zlib PRIVATE HAVE_UNISTD_H)
