# The Debian package of the headless front end (cpack -G DEB). Its dependencies are
# the shared libraries it links, found by dpkg-shlibdeps; qemu-system-arm, which only
# --qemu runs, is recommended, and gdb-multiarch, which only --gdb needs, suggested.
# Packaging installs what is built already; it does not build the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(TEMBREL_MAINTAINER "Tembrel developers <developers@tembrel.org>"
    CACHE STRING "the Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tembrel)
set(CPACK_PACKAGE_VENDOR "Tembrel")
set(CPACK_PACKAGE_CONTACT "${TEMBREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEMBREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "boot loader for ARM handhelds, on a simulated handheld")
# cpack puts the summary in front of this as the first line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"tembrel runs the boot loader's own code on a simulated Windows CE handheld
(StrongARM SA-1100/SA-1110 or XScale PXA250/PXA270) without a window: it
reads a kernel from a storage card folder, a UFS card image or an HTTP
server, stages it in physical pages and enters it on an emulated ARM core
or in QEMU. Kernel developers and handheld owners use it to prove that a
kernel, a card or a server boots before they try it on the device.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qemu-system-arm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gdb-multiarch, librsvg2-bin")
set(CPACK_STRIP_FILES ON)
include(CPack)
