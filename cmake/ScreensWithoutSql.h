// Read first by every source of the GUI library. A screen talks to the
// database only through a service, so no QtSql header may be read in one,
// however it is reached: <QSqlQuery> is not on the screens' include path,
// but <QtSql/QSqlQuery> is, beside QtCore's. Every QtSql header names these.
// QSqlQuery itself stays free: the grids' model is filled by services from
// one, and its header says so.
#pragma once
#pragma GCC poison QSql QSqlDatabase QSqlError QSqlRecord QSqlField QSqlIndex QSqlDriver QSqlResult
#pragma GCC poison QSqlQueryModel QSqlTableModel QSqlRelationalTableModel QSqlRelation QSqlRelationalDelegate
