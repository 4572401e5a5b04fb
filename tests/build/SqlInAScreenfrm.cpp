// A screen that reaches for the database directly. It must not build: the
// test gui_cannot_reach_qtsql expects the compiler to refuse it.
#include <QSqlQuery>

int screenThatQueries()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT 1")) ? 1 : 0;
}
