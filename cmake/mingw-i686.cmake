# Cross compilation of gwqvx.dll for 32-bit Windows with Debian's MinGW-w64.
# Packages: g++-mingw-w64-i686, libz-mingw-w64-dev. The -posix compiler
# variant is used because the -win32 one has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GWQVX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${GWQVX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GWQVX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GWQVX_MINGW_PREFIX}-windres)

# Doubles in SSE2 registers, never on the x87 unit: the x87 precision
# control belongs to the host's thread, and at 64 bits it changes results.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${GWQVX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link zlib statically so that the DLL imports only system DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${GWQVX_MINGW_PREFIX}/lib/libz.a CACHE FILEPATH "static zlib")
set(ZLIB_INCLUDE_DIR /usr/${GWQVX_MINGW_PREFIX}/include CACHE PATH "zlib headers")
