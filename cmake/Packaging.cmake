# The Debian package of the headless front end (cpack -G DEB). Its dependencies are
# the shared libraries it links, found by dpkg-shlibdeps, and the programs it runs:
# qemu-system-arm for --qemu.
# Packaging installs what is built already; it does not build the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tembrel)
set(CPACK_PACKAGE_VENDOR "Tembrel")
set(CPACK_PACKAGE_CONTACT "Tembrel developers <tembrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "the Tembrel boot loader on a simulated ARM handheld")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qemu-system-arm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gdb-multiarch")
include(CPack)
