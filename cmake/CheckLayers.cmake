# The layers of the code, checked when the project is configured: one
# ordered list, each folder of src/ including only the folders below it
# (itself aside). The four subsystems share one rank and may not include one
# another: what two of them need lives below them, in storedwine/ or
# session/, and a screen that opens screens of several lives in desk/. No
# screen (a *frm file or src/ui) may include a QtSql header, so the GUI never
# talks to the database except through a service.
#
#   base       codecs, GBK, INI files, clock, prompter, small helpers
#   db         connections, dialects, schema
#   app        start-up, settings, server link
#   devices    card reader and card printer
#   reports    report engine and printing
#   storedwine the stored-wine rules, records and lookups the subsystems share
#   ui         shared widgets (not devices/: they reach the reader through app/)
#   session    login, pickers, authorization, member lookup, request queues
#   deposit retrieval borrowing queries    the subsystems, one rank
#   desk       the main window and the screens that open several subsystems'
cmake_policy(SET CMP0057 NEW) # IN_LIST, also when run as a script
set(STOREWINE_LAYERS base db app devices reports storedwine ui session "deposit retrieval borrowing queries" desk)
# Folders a layer may skip although they are below it.
set(STOREWINE_LAYER_SKIPS_reports devices)
set(STOREWINE_LAYER_SKIPS_ui devices)

set(below "")
foreach(rank IN LISTS STOREWINE_LAYERS)
  string(REPLACE " " ";" peers "${rank}")
  foreach(layer IN LISTS peers)
    set(allowed ${below} ${layer})
    if(DEFINED STOREWINE_LAYER_SKIPS_${layer})
      list(REMOVE_ITEM allowed ${STOREWINE_LAYER_SKIPS_${layer}})
    endif()
    set(STOREWINE_LAYER_${layer} ${allowed})
  endforeach()
  list(APPEND below ${peers})
endforeach()
unset(below)

# Sets ${out} to the list of violations found under the folder src
# ("file: includes x" lines); empty when the layers hold.
function(storewine_check_layers src out)
  set(found "")
  # A relative folder is the caller's working folder's; a folder with no
  # sources is a mistake, never a tree that holds the layers.
  get_filename_component(src "${src}" ABSOLUTE)
  file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
  if(NOT files)
    list(APPEND found "${src}: no sources to check")
  endif()
  foreach(f IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${f}")
    if(f STREQUAL layer OR NOT DEFINED STOREWINE_LAYER_${layer})
      continue()
    endif()
    file(STRINGS "${src}/${f}" includes REGEX "^[ \t]*#[ \t]*include")
    get_filename_component(dir "${f}" DIRECTORY)
    set(screen FALSE)
    if(layer STREQUAL "ui" OR f MATCHES "frm\\.(h|cpp)$")
      set(screen TRUE)
    endif()
    foreach(line IN LISTS includes)
      # Every form that reaches a folder of src/: "x/…", <x/…> and a path
      # relative to the file ("../x/…").
      set(target "")
      if(line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(path "${CMAKE_MATCH_1}")
        if(path MATCHES "^\\.")
          cmake_path(SET path NORMALIZE "${dir}/${path}")
        endif()
        if(path MATCHES "^([a-z]+)/")
          if(DEFINED STOREWINE_LAYER_${CMAKE_MATCH_1})
            set(target "${CMAKE_MATCH_1}")
          endif()
        endif()
      endif()
      if(target)
        if(NOT target IN_LIST STOREWINE_LAYER_${layer})
          list(APPEND found "${f}: includes ${target}/ (${layer}/ may include ${STOREWINE_LAYER_${layer}})")
        endif()
        # Screens are below the rooms that use them only through interfaces.
        if(screen AND path MATCHES "^db/(Db|Dialect|Schema)\\.h")
          list(APPEND found "${f}: a screen includes the database layer (${line})")
        endif()
      endif()
      if(screen AND line MATCHES "<QSql|<QtSql|\"QSql|\"QtSql")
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
