// A screen that reaches for the database through QtSql's folder. It must
// not build: the test gui_cannot_reach_qtsql_by_path expects the compiler
// to refuse it.
#include <QtSql/QSqlQuery>

int screenThatQueriesByPath()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT 1")) ? 1 : 0;
}
