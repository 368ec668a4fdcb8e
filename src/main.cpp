#include <QApplication>

#include "applicationsetup.h"
#include "mainwindow.h"
#include "quitsignals.h"

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Dolmir"));
    QApplication::setOrganizationDomain(QStringLiteral("dolmir.ru"));
    QApplication::setApplicationName(QStringLiteral("TarvikAdmin"));

    QApplication app(argc, argv);
    ApplicationSetup::Prepare(&app);
    int result = 0;
    {
        MainWindow window;
        const QuitSignals quitSignals(&window);
        window.show();
        window.ConnectToMIRELServer();
        result = app.exec();
    }
    return result;
}
