set(CMAKE_C_COMPILER   ${HUE_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HUE_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${HUE_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${HUE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Everything the DLLs and test programs need from the compiler's runtime is
# linked in, so they import only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
