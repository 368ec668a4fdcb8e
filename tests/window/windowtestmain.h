#pragma once

// main() of a window test: QTest's own, with the application prepared the way
// the program prepares it (the bundled font, Qt's Russian translations), so
// the window is laid out and worded as the user sees it.

#include "applicationsetup.h"

#include <QApplication>
#include <QtTest>

#define TARVIK_WINDOW_TEST_MAIN(TestObject)              \
    int main(int argc, char **argv)                      \
    {                                                    \
        QApplication app(argc, argv);                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);         \
        ApplicationSetup::Prepare(&app);                 \
        TestObject tc;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        return QTest::qExec(&tc, argc, argv);            \
    }
