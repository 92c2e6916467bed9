# Run by `cmake --install` after the desktop files are in place: rebuilds
# the MIME database of the prefix and refreshes gdk-pixbuf's loaders cache.
# A module installed into the system's gdk-pixbuf folder goes into the
# system's cache; one installed under another prefix gets a cache of its own
# beside its folder (PREFIX/lib/gdk-pixbuf-2.0/VERSION/loaders.cache) that
# lists the system's loaders and this one, for GDK_PIXBUF_MODULE_FILE.
# Nothing runs when DESTDIR is set: a package being staged leaves this to
# its triggers.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "DESTDIR set: MIME database and gdk-pixbuf loaders cache not refreshed")
  return()
endif()

find_program(GWQVX_UPDATE_MIME update-mime-database)
if(GWQVX_UPDATE_MIME)
  set(mime_dir "${CMAKE_INSTALL_PREFIX}/${GWQVX_MIME_DIR}")
  message(STATUS "Rebuilding the MIME database: ${mime_dir}")
  execute_process(COMMAND "${GWQVX_UPDATE_MIME}" "${mime_dir}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "update-mime-database ${mime_dir} failed (${result})")
  endif()
else()
  message(STATUS "update-mime-database not found: MIME database not rebuilt")
endif()

if(GWQVX_PIXBUF_LOADER_DIR STREQUAL "")
  return()
endif()
if(NOT EXISTS "${GWQVX_PIXBUF_QUERY_LOADERS}")
  message(STATUS "gdk-pixbuf-query-loaders not found: loaders cache not refreshed")
  return()
endif()
set(loader_dir "${GWQVX_PIXBUF_LOADER_DIR}")
if(NOT IS_ABSOLUTE "${loader_dir}")
  set(loader_dir "${CMAKE_INSTALL_PREFIX}/${loader_dir}")
endif()
get_filename_component(loader_dir "${loader_dir}" REALPATH)
get_filename_component(system_dir "${GWQVX_PIXBUF_SYSTEM_DIR}" REALPATH)
if(loader_dir STREQUAL system_dir)
  message(STATUS "Refreshing the system's gdk-pixbuf loaders cache")
  execute_process(COMMAND "${GWQVX_PIXBUF_QUERY_LOADERS}" --update-cache RESULT_VARIABLE result)
else()
  get_filename_component(cache "${loader_dir}/../loaders.cache" ABSOLUTE)
  file(GLOB system_loaders "${system_dir}/*.so")
  message(STATUS "Writing the gdk-pixbuf loaders cache: ${cache}")
  execute_process(COMMAND "${GWQVX_PIXBUF_QUERY_LOADERS}" ${system_loaders}
                          "${loader_dir}/libpixbufloader-qvx.so"
                  OUTPUT_FILE "${cache}" RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(WARNING "gdk-pixbuf-query-loaders failed (${result})")
endif()
