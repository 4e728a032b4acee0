# Configures for 64-bit Windows with Debian's MinGW-w64: the project (scripts/check-windows)
# and the Qt it is built against (scripts/qt-mingw). The POSIX-threads flavour is the one
# Qt's MinGW kits are built with; its libstdc++ has the <mutex> and <thread> that Qt's
# headers use.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Programs (moc, rcc) come from the host; nothing is looked up in a Windows sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
