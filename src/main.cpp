#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("storewine"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("存酒管理"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
