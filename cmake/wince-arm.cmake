# The handheld program for Windows CE on ARM: ARMv4 code from Debian's GNU ARM
# toolchain, linked as one ELF image that tools/pe writes as the Windows CE executable.
# The toolchain is the handheld preset's; the flags are a whole program's.
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
# ARM code only, for the SA-1110's ARMv4: no Thumb, so no interworking and no bx.
# -Wno-psabi as in the handheld preset: no old objects are mixed in. The program's
# statics are set up on its one thread, so they need no guard (whose library code
# would bring in the unwinder).
set(CMAKE_C_FLAGS_INIT "-march=armv4 -marm -mno-thumb-interwork")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4 -marm -mno-thumb-interwork -fno-exceptions -fno-rtti -fno-threadsafe-statics -Wno-psabi")
set(CMAKE_ASM_FLAGS_INIT "-march=armv4 -marm")
