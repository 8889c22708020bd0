# The demo folder of the build tree (build/<preset>/demo), where the examples of
# tembrel's help and README run: the sample kernels gzipped as a card holds them
# (korvel.gz for the StrongARM machines, korvel-pxa2x0.gz for the XScale ones), a
# memory-disk image, a storage root whose card holds the demo settings and the
# kernel, and a UFS card image with the kernel in /boot. Everything here is made by
# the build, so that no example writes into the sources.
find_program(TEMBREL_MAKEFS makefs PATHS /usr/sbin /sbin REQUIRED)
set(demo ${CMAKE_BINARY_DIR}/demo)
set(card "${demo}/storage/Storage Card")
set(ufsTree ${CMAKE_BINARY_DIR}/CMakeFiles/demo-ufs-tree)
set(handover ${CMAKE_BINARY_DIR}/tests/kernels/handover)

function(demo_gzip output kernel)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${demo}
        COMMAND sh -c "gzip -9 -n -c '${kernel}' > '${output}'"
        DEPENDS ${kernel} tembrel_handover_kernels VERBATIM)
endfunction()
demo_gzip(${demo}/korvel.gz ${handover}/handover-sa11x0.elf)
demo_gzip(${demo}/korvel-pxa2x0.gz ${handover}/handover-pxa2x0.elf)

add_custom_command(OUTPUT ${demo}/miniroot.fs
    COMMAND ${CMAKE_COMMAND} -E copy ${handover}/miniroot.fs ${demo}/miniroot.fs
    DEPENDS ${handover}/miniroot.fs tembrel_handover_kernels VERBATIM)

add_custom_command(OUTPUT "${card}/tembrel.cnf" "${card}/korvel.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${card}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/demo/storage/Storage Card/tembrel.cnf" "${card}"
    COMMAND ${CMAKE_COMMAND} -E copy ${demo}/korvel.gz "${card}"
    DEPENDS "${PROJECT_SOURCE_DIR}/demo/storage/Storage Card/tembrel.cnf" ${demo}/korvel.gz VERBATIM)

add_custom_command(OUTPUT ${demo}/card.img
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ufsTree}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ufsTree}/boot
    COMMAND ${CMAKE_COMMAND} -E copy ${demo}/korvel.gz ${ufsTree}/boot
    COMMAND ${TEMBREL_MAKEFS} -t ffs -o version=1 -B le -o bsize=4096,fsize=512 -M 1m ${demo}/card.img ${ufsTree}
    DEPENDS ${demo}/korvel.gz VERBATIM)

add_custom_target(tembrel_demo ALL DEPENDS ${demo}/korvel.gz ${demo}/korvel-pxa2x0.gz ${demo}/miniroot.fs
    "${card}/tembrel.cnf" "${card}/korvel.gz" ${demo}/card.img)
