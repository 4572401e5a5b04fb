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
storewine_check_layers(${WORK_DIR}/src found)
list(JOIN found "\n" text)
if(NOT text MATCHES "session/Peekfrm.cpp: a screen includes QtSql")
  message(FATAL_ERROR "a screen including QtSql was not refused:\n${text}")
endif()
if(NOT text MATCHES "db/Upward.cpp: includes app/")
  message(FATAL_ERROR "the database layer reaching up was not refused:\n${text}")
endif()
if(NOT text MATCHES "deposit/Desk.cpp: includes desk/")
  message(FATAL_ERROR "a subsystem reaching up into the desk was not refused:\n${text}")
endif()
if(NOT text MATCHES "deposit/Sideways.cpp: includes retrieval/")
  message(FATAL_ERROR "a subsystem reaching sideways into another was not refused:\n${text}")
endif()
if(NOT text MATCHES "reports/Widgets.cpp: includes ui/")
  message(FATAL_ERROR "the report engine reaching up into the widgets was not refused:\n${text}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "layer check refuses each")
