# The layer check of the configuration, on a copy of src/ with one screen
# that includes <QSqlQuery> and one database file that reaches up into app/:
# both must be named; the real tree must pass.
include(${SOURCE_DIR}/cmake/CheckLayers.cmake)

storewine_check_layers(${SOURCE_DIR}/src clean)
if(clean)
  message(FATAL_ERROR "the tree itself breaks the layers: ${clean}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/src/session/Peekfrm.cpp "#include <QSqlQuery>\nint peek() { return 0; }\n")
file(WRITE ${WORK_DIR}/src/db/Upward.cpp "#include \"app/Sysset.h\"\n")
storewine_check_layers(${WORK_DIR}/src found)
list(JOIN found "\n" text)
if(NOT text MATCHES "session/Peekfrm.cpp: a screen includes QtSql")
  message(FATAL_ERROR "a screen including QtSql was not refused:\n${text}")
endif()
if(NOT text MATCHES "db/Upward.cpp: includes app/")
  message(FATAL_ERROR "the database layer reaching up was not refused:\n${text}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "layer check refuses both")
