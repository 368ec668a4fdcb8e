#pragma once

#include <QString>

#include "asyncrequest.h"
#include "windowpage.h"

class ConfigurationPage;
class IPListForm;

// The address lists of a set (where its states and sounds are sent): both
// lists are asked for, shown together once both arrived, and written back for
// the set they were asked for.
//
// Ownership: the list dialog is a child of the window; the window owns these
// commands and destroys them after the bridge and before the page.
class AddressLists : public WindowPage {
    Q_OBJECT

public:
    AddressLists(const PageContext &context, ConfigurationPage &page);

    // Asks for the lists of the set.
    void Request(const _NavigIdGUID &id);
    // The two halves of the reply.
    void OnStatesList(const QString &text);
    void OnSoundList(const QString &text);
    void CloseDialogs();
    // A log-in ended (log-out, lost connection): what the previous user asked
    // for is not shown to or sent for the next.
    void Forget();

private:
    void OnRepositorySettings();
    void OnWorkSetSettings();
    // Keeps one half of the reply; the dialog shows once both arrived.
    void Take(QString &list, bool &arrived, const QString &text);
    void ShowBoth();

    ConfigurationPage &m_page;
    IPListForm *m_form = nullptr;

    _NavigIdGUID m_target{};
    // Counts the log-ins' ends; the lists belong to the one they were asked in.
    unsigned m_session = 0;
    unsigned m_targetSession = 0;
    bool m_statesArrived = false;
    bool m_soundArrived = false;
    QString m_states;
    QString m_sounds;
};
