# zlib for the handheld, compiled from Debian's source package: no Debian binary
# package has an ARMv4 build. `apt-get source` needs the archive's deb-src entry,
# which scripts/setup-deps enables. The source is fetched once per build folder.
set(zlib_root ${CMAKE_BINARY_DIR}/zlib-source)
file(GLOB zlib_header ${zlib_root}/zlib-*/zlib.h)
if(NOT zlib_header)
    file(MAKE_DIRECTORY ${zlib_root})
    execute_process(COMMAND apt-get source zlib WORKING_DIRECTORY ${zlib_root}
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
    file(GLOB zlib_header ${zlib_root}/zlib-*/zlib.h)
    if(NOT status EQUAL 0 OR NOT zlib_header)
        message(FATAL_ERROR "apt-get source zlib failed; scripts/setup-deps enables Debian's source archive.\n${output}")
    endif()
endif()
get_filename_component(zlib_source ${zlib_header} DIRECTORY)

# Only what inflating needs: the handheld reads compressed kernels and never writes any.
add_library(tembrel_zlib STATIC
    ${zlib_source}/adler32.c
    ${zlib_source}/crc32.c
    ${zlib_source}/inffast.c
    ${zlib_source}/inflate.c
    ${zlib_source}/inftrees.c
    ${zlib_source}/zutil.c
)
target_include_directories(tembrel_zlib SYSTEM PUBLIC ${zlib_source})
# zlib's own code, kept as Debian ships it.
target_compile_options(tembrel_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS tembrel_zlib)
