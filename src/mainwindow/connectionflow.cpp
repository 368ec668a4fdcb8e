/*
 * Holds the connection state as four flags and answers what the window does next; it starts no
 * timer and sends nothing itself.
 */
#include "connectionflow.h"

void ConnectionFlow::Connected()
{
    m_connected = true;
    m_attemptPending = false;
}

ConnectionFlow::AfterLoss ConnectionFlow::Lost()
{
    m_connected = false;
    m_loggedIn = false;
    m_attemptPending = false;
    return m_stop ? AfterLoss::OpenSettings : AfterLoss::RetryLater;
}

ConnectionFlow::AttemptStep ConnectionFlow::BeginAttempt() const
{
    if (m_connected)
        return m_stop ? AttemptStep::Disconnect : AttemptStep::HideProgress;
    return AttemptStep::Try;
}

void ConnectionFlow::AttemptStarted()
{
    m_attemptPending = true;
}

// The stop flag stays set until SettingsAccepted. Stopping during a pending attempt returns true,
// and the Lost that follows answers OpenSettings instead of RetryLater.
bool ConnectionFlow::Stop()
{
    m_stop = true;
    return m_attemptPending && !m_connected;
}

void ConnectionFlow::SettingsAccepted()
{
    m_stop = false;
}

void ConnectionFlow::LoggedIn()
{
    m_loggedIn = true;
}

void ConnectionFlow::LoggedOut()
{
    m_loggedIn = false;
}

bool ConnectionFlow::SettingsRejectQuits(bool connectedWhenOpened, bool closedByWindow)
{
    return !connectedWhenOpened && !closedByWindow;
}
