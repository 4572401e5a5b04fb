#include <QCoreApplication>
#include <QCommandLineParser>

#include <cstdio>

// The reference main server grows with the start-up work; for now it only
// states what it is, so the build and the demo scripts have their target.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("storewine-mainserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference main server of the stored-wine desk"));
    parser.addHelpOption();
    parser.process(app);
    std::fputs("storewine-mainserver: no service is available in this build yet\n", stderr);
    return 2;
}
