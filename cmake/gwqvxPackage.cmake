# What a program that links the static libgwqvx.a needs besides it, worked
# out from what the library itself links, so that a dependency added to the
# library reaches gwqvx.pc and the CMake package with no list kept by hand.
#
# gwqvx_link_dependencies(TARGET LIBRARIES)
#   sets, from LIBRARIES (the library's link list):
#   GWQVX_PC_REQUIRES_PRIVATE  pkg-config modules, for Requires.private
#   GWQVX_PC_LIBS_PRIVATE      linker flags, for Libs.private (libraries
#                              without a module, the C++ runtime)
#   GWQVX_PACKAGE_DEPENDENCIES the find_dependency() calls of gwqvxConfig.cmake
#   and gives the installed TARGET (the static library) the same libraries
#   as link-only dependencies.

# The pkg-config module of the packages whose targets the library links,
# where the package's name does not say it (Debian ships each .pc file).
set(GWQVX_PC_MODULE_ZLIB zlib)
set(GWQVX_PC_MODULE_PNG libpng)
set(GWQVX_PC_MODULE_JPEG libjpeg)
set(GWQVX_PC_MODULE_TIFF libtiff-4)
set(GWQVX_PC_MODULE_libdeflate libdeflate)

# -lNAME for a library file (/usr/lib/libfoo.so -> -lfoo), else the path.
function(gwqvx_link_flag file out)
  get_filename_component(name "${file}" NAME_WE)
  if(name MATCHES "^lib(.+)$")
    set(${out} "-l${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${file}" PARENT_SCOPE)
  endif()
endfunction()

function(gwqvx_link_dependencies target libraries)
  set(requires)
  set(libs)
  set(dependencies)
  foreach(item IN LISTS libraries)
    if(item MATCHES "^\\$<")
      continue() # build-tree-only items
    endif()
    if(item MATCHES "^([^:]+)::")
      # An imported target of find_package(PACKAGE): PACKAGE::...
      set(package ${CMAKE_MATCH_1})
      target_link_libraries(${target} INTERFACE $<INSTALL_INTERFACE:$<LINK_ONLY:${item}>>)
      if(package STREQUAL "PkgConfig" AND item MATCHES "^PkgConfig::(.+)$")
        # pkg_check_modules(PREFIX IMPORTED_TARGET module)
        set(prefix ${CMAKE_MATCH_1})
        list(APPEND requires ${${prefix}_MODULE_NAME})
        list(APPEND dependencies "find_dependency(PkgConfig)"
             "pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${${prefix}_MODULE_NAME})")
        continue()
      endif()
      list(APPEND dependencies "find_dependency(${package})")
      if(package STREQUAL "Threads")
        list(APPEND libs ${CMAKE_THREAD_LIBS_INIT})
      elseif(DEFINED GWQVX_PC_MODULE_${package})
        list(APPEND requires ${GWQVX_PC_MODULE_${package}})
      else()
        get_target_property(location ${item} LOCATION)
        message(STATUS "gwqvx.pc: no pkg-config module known for ${item}; "
                       "Libs.private names ${location}")
        gwqvx_link_flag("${location}" flag)
        list(APPEND libs ${flag})
      endif()
    elseif(IS_ABSOLUTE "${item}")
      target_link_libraries(${target} INTERFACE $<INSTALL_INTERFACE:$<LINK_ONLY:${item}>>)
      gwqvx_link_flag("${item}" flag)
      list(APPEND libs ${flag})
    else()
      target_link_libraries(${target} INTERFACE $<INSTALL_INTERFACE:$<LINK_ONLY:${item}>>)
      list(APPEND libs "-l${item}")
    endif()
  endforeach()
  # The library is C++: a C program linking it statically needs the C++
  # runtime, the libraries a C++ link adds to a C one (-lstdc++ -lm). The
  # target names them too: CMake links a C++ library with the C++ runtime
  # only in a folder whose project enables C++.
  set(runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
  if(runtime)
    list(REMOVE_ITEM runtime ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
  endif()
  list(REMOVE_DUPLICATES runtime)
  foreach(name IN LISTS runtime)
    target_link_libraries(${target} INTERFACE $<LINK_ONLY:${name}>)
    list(APPEND libs "-l${name}")
  endforeach()
  list(REMOVE_DUPLICATES dependencies)
  list(JOIN dependencies "\n" dependencies)
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES libs)
  list(JOIN requires " " requires)
  list(JOIN libs " " libs)
  set(GWQVX_PC_REQUIRES_PRIVATE "${requires}" PARENT_SCOPE)
  set(GWQVX_PC_LIBS_PRIVATE "${libs}" PARENT_SCOPE)
  set(GWQVX_PACKAGE_DEPENDENCIES "${dependencies}" PARENT_SCOPE)
endfunction()
