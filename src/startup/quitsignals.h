#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// While it lives, SIGTERM and SIGINT end the program as the user's close of
// its window does: the window is closed on the GUI thread, the event loop
// ends and the window is destroyed, which closes the clients and removes the
// temporary file of an export cut short. The handler only wakes the GUI
// thread; a second signal of the same kind takes the system's default action,
// so a program that no longer runs its event loop can still be ended.
//
// One instance at a time (the handlers are process-wide); a second one
// installs nothing. The destructor puts back the handlers found before.
class QuitSignals : public QObject {
public:
    // window: not owned; when it is gone, a signal quits the application.
    explicit QuitSignals(QWidget *window, QObject *parent = nullptr);
    ~QuitSignals() override;

    // Whether the handlers are in place.
    bool Installed() const { return m_installed; }

private:
    struct Platform;
    void Deliver();

    QPointer<QWidget> m_window;
    std::unique_ptr<Platform> m_platform;
    bool m_installed = false;
};
