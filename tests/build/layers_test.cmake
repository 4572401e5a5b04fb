# The layer check of the configuration, on a copy of src/ with one screen
# that includes <QSqlQuery> and files that reach up (the database into app/,
# a subsystem into the desk, the report engine into the widgets) or sideways
# (one subsystem into another): each must
# be named; the real tree must pass.
include(${SOURCE_DIR}/cmake/CheckLayers.cmake)

storewine_check_layers(${SOURCE_DIR}/src clean)
if(clean)
  message(FATAL_ERROR "the tree itself breaks the layers: ${clean}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/src/session/Peekfrm.cpp "#include <QSqlQuery>\nint peek() { return 0; }\n")
file(WRITE ${WORK_DIR}/src/db/Upward.cpp "#include \"app/Sysset.h\"\n")
file(WRITE ${WORK_DIR}/src/deposit/Desk.cpp "#include \"desk/Mainfrm.h\"\n")
file(WRITE ${WORK_DIR}/src/deposit/Sideways.cpp "#include \"retrieval/RetrievalService.h\"\n")
file(WRITE ${WORK_DIR}/src/reports/Widgets.cpp "#include \"ui/DataGrid.h\"\n")
file(WRITE ${WORK_DIR}/src/session/PeekByPathfrm.cpp "#include <QtSql/QSqlQuery>\n")
file(WRITE ${WORK_DIR}/src/deposit/Angled.cpp "#include <retrieval/RetrievalService.h>\n")
file(WRITE ${WORK_DIR}/src/deposit/Climbing.cpp "#  include \"../retrieval/RetrievalService.h\"\n")
file(WRITE ${WORK_DIR}/src/deposit/Allowedfrm.cpp "#include <sys/stat.h>\n#include \"../storedwine/CardFace.h\"\n")
storewine_check_layers(${WORK_DIR}/src found)
list(JOIN found "\n" text)
# Each file above with what the check must say of it.
set(expected
  "session/Peekfrm.cpp: a screen includes QtSql"
  "db/Upward.cpp: includes app/"
  "deposit/Desk.cpp: includes desk/"
  "deposit/Sideways.cpp: includes retrieval/"
  "reports/Widgets.cpp: includes ui/"
  "session/PeekByPathfrm.cpp: a screen includes QtSql"
  "deposit/Angled.cpp: includes retrieval/"
  "deposit/Climbing.cpp: includes retrieval/")
foreach(said IN LISTS expected)
  string(FIND "${text}" "${said}" at)
  if(at LESS 0)
    message(FATAL_ERROR "not refused: ${said}\n${text}")
  endif()
endforeach()
if(text MATCHES "Allowedfrm")
  message(FATAL_ERROR "a system header or a folder below was refused:\n${text}")
endif()

# Run as a script on a folder given relatively, and on one with no sources.
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=src -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE relative OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(relative EQUAL 0 OR NOT said MATCHES "deposit/Angled.cpp")
  message(FATAL_ERROR "the check given a relative folder read nothing:\n${said}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/empty)
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=empty -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE empty OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(empty EQUAL 0)
  message(FATAL_ERROR "the check passed a folder with no sources:\n${said}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "layer check refuses each")
