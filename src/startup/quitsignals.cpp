/*
 * Turns either platform notifier's wake-up into a close or quit.
 */
#include "quitsignals.h"

#include <QCoreApplication>
#include <QWidget>

void QuitSignals::Deliver()
{
    // The QPointer becomes null once the window is destroyed.
    if (m_window)
        m_window->close();
    else
        QCoreApplication::quit();
}
