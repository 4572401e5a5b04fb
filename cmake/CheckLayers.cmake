# The layers of the code, checked when the project is configured: each
# folder of src/ may include only the folders below it, and no screen (a
# *frm file or src/ui) may include a QtSql header, so the GUI never talks to
# the database except through a service.
#
#   base       codecs, GBK, INI files, clock, prompter, small helpers
#   db         connections, dialects, schema          (base)
#   app        start-up, settings, server link         (base, db)
#   devices    card reader and card printer            (base, db, app)
#   reports    report engine and printing              (base, db, app)
#   ui         shared widgets                          (base, db, app, reports)
#   storedwine the stored-wine rules and records more than one subsystem uses
#              (base, db, app, devices, reports)
#   subsystem  session, deposit, retrieval, borrowing, queries (all of the above and each other)
#   desk       the main window and the screens that open several subsystems'
#              (everything; nothing includes it)
cmake_policy(SET CMP0057 NEW) # IN_LIST, also when run as a script
set(STOREWINE_LAYER_base base)
set(STOREWINE_LAYER_db base db)
set(STOREWINE_LAYER_app base db app)
set(STOREWINE_LAYER_devices base db app devices)
set(STOREWINE_LAYER_reports base db app reports)
set(STOREWINE_LAYER_ui base db app reports ui)
set(STOREWINE_LAYER_storedwine base db app devices reports storedwine)
set(STOREWINE_SUBSYSTEM_LAYERS base db app devices reports ui storedwine session deposit retrieval borrowing queries)
foreach(sub session deposit retrieval borrowing queries)
  set(STOREWINE_LAYER_${sub} ${STOREWINE_SUBSYSTEM_LAYERS})
endforeach()
set(STOREWINE_LAYER_desk ${STOREWINE_SUBSYSTEM_LAYERS} desk)

# Sets ${out} to the list of violations found under the folder src
# ("file: includes x" lines); empty when the layers hold.
function(storewine_check_layers src out)
  set(found "")
  file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
  foreach(f IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${f}")
    if(f STREQUAL layer OR NOT DEFINED STOREWINE_LAYER_${layer})
      continue()
    endif()
    file(STRINGS "${src}/${f}" includes REGEX "^[ \t]*#[ \t]*include")
    set(screen FALSE)
    if(layer STREQUAL "ui" OR f MATCHES "frm\\.(h|cpp)$")
      set(screen TRUE)
    endif()
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(NOT target IN_LIST STOREWINE_LAYER_${layer})
          list(APPEND found "${f}: includes ${target}/ (${layer}/ may include ${STOREWINE_LAYER_${layer}})")
        endif()
        # Screens are below the rooms that use them only through interfaces.
        if(screen AND target STREQUAL "db" AND line MATCHES "db/(Db|Dialect|Schema)\\.h")
          list(APPEND found "${f}: a screen includes the database layer (${line})")
        endif()
      endif()
      if(screen AND line MATCHES "<QSql|<QtSql")
        list(APPEND found "${f}: a screen includes QtSql (${line})")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Script mode: cmake -DSRC=folder -P CheckLayers.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED SRC)
  storewine_check_layers("${SRC}" violations)
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "layer violations:\n  ${text}")
  endif()
  message(STATUS "layers hold")
endif()
