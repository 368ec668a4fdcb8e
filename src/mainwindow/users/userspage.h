#pragma once

#include <vector>

#include "asyncrequest.h"
#include "windowpage.h"

class QItemSelectionModel;
class TableDelegate;
class UserData;
class UserTableModel;

// The users page: the account list, the panel of the highlighted account and
// its editing, and the list sent back to the server after each change. The
// account the commands act on is the users table's highlighted row.
//
// Ownership: the page owns the account store, its table model and delegate;
// the window owns the page, its widgets, the bridge and the dialog runner,
// and destroys the page after the bridge and before the widgets.
class UsersPage : public WindowPage {
    Q_OBJECT

public:
    explicit UsersPage(const PageContext &context);
    ~UsersPage() override;

    // A user-list reply: replaces the accounts (and ends an edit).
    void ShowList(quint32 lastUserId, quint32 count, const DataArr &records);
    // Whether the logged-in user may edit accounts.
    void SetMayEdit(bool mayEdit);
    bool MayEdit() const { return m_mayEdit; }
    bool IsEditing() const { return m_editing; }
    // The account buttons (add, edit, delete, block, unblock).
    void EnableButtons(bool enable);
    // Nothing of the previous user may survive a log-out: the edit right and
    // the accounts with their passwords, and the panel's texts.
    void Forget();

private:
    // The panel shows the highlighted account, or none.
    void ShowHighlighted();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnBlock();
    void OnUnblock();
    void OnSave();
    void OnCancel();
    void OnPasswordChange(const QString &text);
    void OnPasswordConfirmChange(const QString &text);
    void OnEngineerToggled(bool checked);

    void SetPanelEnabled(bool enable);
    // The panel shows no account: the next user must not see the role
    // buttons (or texts) of an account that the previous user had selected.
    void ClearPanel();
    void EndEdit();
    int CurrentRow() const;
    bool CurrentRowValid() const;
    void SelectRow(int row);
    bool SendList();


    UserData *m_data = nullptr;
    UserTableModel *m_model = nullptr;
    TableDelegate *m_delegate = nullptr;  // a child of the users table
    QItemSelectionModel *m_selection = nullptr;
    std::vector<_ACS_USER_DATA_UTF8> m_records;

    bool m_adding = false;
    bool m_passwordLengthValid = false;
    bool m_mayEdit = false;
    bool m_editing = false;
};
