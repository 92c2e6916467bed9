# Makes the static library give a program only the names the shared one
# exports: its objects are linked into one object, whose hidden symbols
# (all but the interface, as the sources are compiled with hidden
# visibility) are then made local, and the archive is remade of that one
# object. Without this, the library's own global names (tables, helper
# functions) would clash with a program's of the same name.
#   cmake -DLINKER=ld -DOBJCOPY=objcopy -DAR=ar -DRANLIB=ranlib
#         -DARCHIVE=libgwqvx.a -DOBJECTS=a.o;b.o;... -P gwqvxLocalize.cmake
set(work "${ARCHIVE}.localize")
set(combined "${work}/gwqvx.o")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
foreach(step "${LINKER};-r;-o;${combined};${OBJECTS}"
             "${OBJCOPY};--localize-hidden;${combined}")
  execute_process(COMMAND ${step} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(GET step 0 tool)
    message(FATAL_ERROR "${tool} failed making ${ARCHIVE} (${status})")
  endif()
endforeach()
file(REMOVE "${ARCHIVE}")
execute_process(COMMAND "${AR}" qc "${ARCHIVE}" "${combined}" RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND "${RANLIB}" "${ARCHIVE}" RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${AR} failed making ${ARCHIVE} (${status})")
endif()
file(REMOVE_RECURSE "${work}")
