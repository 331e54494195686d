# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# that std::thread and std::mutex exist). Libraries built for Windows are
# found through CMAKE_PREFIX_PATH (scripts/windows/build passes the ones
# scripts/windows/toolchain made); nothing of the Linux system is picked up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRONVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRONVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRONVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRONVEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRONVEL_MINGW_TRIPLET})
# The given prefixes are Windows trees too: search them as roots, and take
# their headers as system headers (warnings are for our own code only).
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
  if(IS_DIRECTORY ${prefix}/include)
    string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${prefix}/include")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${prefix}/include")
  endif()
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not answer with the Linux system's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TRONVEL_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs of the build that run on this machine (the tests, helper tools)
# run through Wine, with the toolchain's DLLs found.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run)
