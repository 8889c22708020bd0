# The handheld's processor: bare ARMv4 code from Debian's GNU ARM toolchain, with the
# newlib C library and its C++ library. Only the Parts build here; the platform roles
# stay undefined, for the port to the handheld's system to provide.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
# Nothing can be linked into a program without the platform, so the compiler checks
# build a library. -Wno-psabi: the notes on GCC 7.1 changing how small records are
# passed concern mixing old and new objects, which this build never does.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_FLAGS_INIT "-march=armv4 -marm")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4 -marm -fno-exceptions -fno-rtti -Wno-psabi")
set(CMAKE_ASM_FLAGS_INIT "-marm")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
