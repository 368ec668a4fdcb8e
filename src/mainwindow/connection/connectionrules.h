#pragma once

// The decisions of the window's connection life, kept apart from the widgets and
// timers so that each rule can be checked on its own. Everything runs on the GUI
// thread.
class ConnectionRules {
public:
    enum class AttemptStep {
        Try,           // take the next server and connect
        HideProgress,  // already connected: only hide the progress dialog
        Disconnect,    // connected, but the user stopped: drop the connection
    };
    enum class AfterLoss {
        RetryLater,    // try the next server after the retry delay
        OpenSettings,  // the user stopped connecting: show the settings dialog
    };

    // Only the bridge's connected signal makes the window connected.
    void Connected();
    // A lost or failed connection: every per-connection state is dropped.
    AfterLoss Lost();

    AttemptStep BeginAttempt() const;
    void AttemptStarted();
    bool AttemptPending() const { return m_attemptPending; }

    // The user pressed stop; true when an attempt is running that must be ended.
    bool Stop();
    void SettingsAccepted();

    void LoggedIn();
    void LoggedOut();

    bool IsConnected() const { return m_connected; }
    bool IsStopped() const { return m_stop; }
    bool IsLoggedIn() const { return m_loggedIn; }

    // A log-in dialog that comes back sends the log-in only while the connection
    // it was opened for still stands.
    bool MaySendLogin() const { return m_connected; }

    // A rejected settings dialog quits only when it was opened while not
    // connected and was closed by the user, not by the window.
    static bool SettingsRejectQuits(bool connectedWhenOpened, bool closedByWindow);

private:
    bool m_connected = false;
    bool m_stop = false;
    bool m_loggedIn = false;
    bool m_attemptPending = false;
};
