#include "quitsignals.h"

#include <QWinEventNotifier>

#include <csignal>
#include <windows.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The instance's event; null while none is installed.
HANDLE g_wakeEvent = nullptr;
void (*g_previous[kSignalCount])(int);

extern "C" void OnQuitSignal(int)
{
    // The C runtime has put the default action back before this call, so
    // a second signal of the kind ends the program at once. SIGINT arrives
    // on a thread of its own: setting an event is all that is done here.
    if (g_wakeEvent)
        SetEvent(g_wakeEvent);
}

} // namespace

struct QuitSignals::Platform {
    HANDLE event = nullptr;
    QWinEventNotifier *notifier = nullptr;  // a child of the instance
};

QuitSignals::QuitSignals(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_platform(std::make_unique<Platform>())
{
    if (g_wakeEvent)
        return;
    m_platform->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_platform->event)
        return;
    m_platform->notifier = new QWinEventNotifier(m_platform->event, this);
    connect(m_platform->notifier, &QWinEventNotifier::activated, this, [this] { Deliver(); });
    g_wakeEvent = m_platform->event;
    for (int i = 0; i < kSignalCount; ++i)
        g_previous[i] = std::signal(kSignals[i], OnQuitSignal);
    m_installed = true;
}

QuitSignals::~QuitSignals()
{
    if (m_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            std::signal(kSignals[i], g_previous[i] == SIG_ERR ? SIG_DFL : g_previous[i]);
        g_wakeEvent = nullptr;
    }
    // The notifier stops watching before its event goes.
    delete m_platform->notifier;
    if (m_platform->event)
        CloseHandle(m_platform->event);
}
