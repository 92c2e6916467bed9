# Finds libdeflate, which ships no CMake package on Debian 12, and gives the
# imported target libdeflate::libdeflate. The build uses it, and the
# installed CMake package of gwqvx for its static library.
#   libdeflate_FOUND, libdeflate_INCLUDE_DIR, libdeflate_LIBRARY
find_path(libdeflate_INCLUDE_DIR libdeflate.h)
find_library(libdeflate_LIBRARY NAMES deflate)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(libdeflate REQUIRED_VARS libdeflate_LIBRARY libdeflate_INCLUDE_DIR)
if(libdeflate_FOUND AND NOT TARGET libdeflate::libdeflate)
  add_library(libdeflate::libdeflate UNKNOWN IMPORTED)
  set_target_properties(libdeflate::libdeflate PROPERTIES
                        IMPORTED_LOCATION "${libdeflate_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${libdeflate_INCLUDE_DIR}")
endif()
mark_as_advanced(libdeflate_INCLUDE_DIR libdeflate_LIBRARY)
