#include "quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The write end of the instance's pipe; -1 while none is installed.
volatile sig_atomic_t g_wakeFd = -1;
struct sigaction g_previous[kSignalCount];

extern "C" void OnQuitSignal(int)
{
    // Only async-signal-safe calls here: one byte into the pipe.
    const int saved = errno;
    const char byte = 1;
    if (g_wakeFd >= 0 && write(g_wakeFd, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = saved;
}

} // namespace

struct QuitSignals::Platform {
    int fds[2] = {-1, -1};
    QSocketNotifier *notifier = nullptr;  // a child of the instance
};

QuitSignals::QuitSignals(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_platform(std::make_unique<Platform>())
{
    if (g_wakeFd >= 0 || pipe2(m_platform->fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_platform->notifier = new QSocketNotifier(m_platform->fds[0], QSocketNotifier::Read, this);
    connect(m_platform->notifier, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (read(m_platform->fds[0], drained, sizeof drained) > 0) {
        }
        Deliver();
    });
    g_wakeFd = m_platform->fds[1];
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal of a kind finds the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    m_installed = true;
}

QuitSignals::~QuitSignals()
{
    if (m_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &g_previous[i], nullptr);
        g_wakeFd = -1;
    }
    // The notifier stops watching before its descriptor goes.
    delete m_platform->notifier;
    for (int fd : m_platform->fds)
        if (fd >= 0)
            close(fd);
}
