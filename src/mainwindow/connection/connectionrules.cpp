/*
 * Holds four flags and answers from them what the connection flow does next. A stop outlasts
 * losses and new connections until settings are accepted.
 */
#include "connectionrules.h"

void ConnectionRules::Connected()
{
    m_connected = true;
    m_attemptPending = false;
}

ConnectionRules::AfterLoss ConnectionRules::Lost()
{
    m_connected = false;
    m_loggedIn = false;
    m_attemptPending = false;
    return m_stop ? AfterLoss::OpenSettings : AfterLoss::RetryLater;
}

ConnectionRules::AttemptStep ConnectionRules::BeginAttempt() const
{
    if (m_connected)
        return m_stop ? AttemptStep::Disconnect : AttemptStep::HideProgress;
    return AttemptStep::Try;
}

void ConnectionRules::AttemptStarted()
{
    m_attemptPending = true;
}

bool ConnectionRules::Stop()
{
    m_stop = true;
    // With no attempt pending there is nothing to end; the stop then shows in Lost, or in
    // BeginAttempt while connected.
    return m_attemptPending && !m_connected;
}

void ConnectionRules::SettingsAccepted()
{
    m_stop = false;
}

void ConnectionRules::LoggedIn()
{
    m_loggedIn = true;
}

void ConnectionRules::LoggedOut()
{
    m_loggedIn = false;
}

bool ConnectionRules::SettingsRejectQuits(bool connectedWhenOpened, bool closedByWindow)
{
    return !connectedWhenOpened && !closedByWindow;
}
