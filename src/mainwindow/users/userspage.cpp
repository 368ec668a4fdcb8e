#include "userspage.h"
#include "ui_mainwindow.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "TableDelegate.h"
#include "dialogrunner.h"
#include "mainwindow.h"
#include "userdata.h"
#include "userrules.h"
#include "usertablemodel.h"
#include "windowhelpers.h"

namespace {

constexpr int kUserColumnWidth = 152;  // the name column
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 20;

// The password marks are styled by a dynamic property; a new value only shows
// once the style is applied again.
void SetWidgetProperty(QWidget *widget, const char *name, unsigned value)
{
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

UsersPage::UsersPage(const PageContext &context)
    : WindowPage(context)
{
    using Command = void (UsersPage::*)();
    const std::pair<QPushButton *, Command> buttons[] = {
        {m_ui->AddUser, &UsersPage::OnAdd},
        {m_ui->DeleteUser, &UsersPage::OnDelete},
        {m_ui->EditUser, &UsersPage::OnEdit},
        {m_ui->SaveUser, &UsersPage::OnSave},
        {m_ui->CancelUser, &UsersPage::OnCancel},
        {m_ui->UnblockUser, &UsersPage::OnUnblock},
        {m_ui->BlockUser, &UsersPage::OnBlock},
    };
    for (const auto &[button, command] : buttons)
        connect(button, &QPushButton::clicked, this, command);
    connect(m_ui->SEngineerButton, &QPushButton::toggled, this, &UsersPage::OnEngineerToggled);
    connect(m_ui->EngineerButton, &QPushButton::toggled, this, &UsersPage::OnEngineerToggled);

    m_ui->AuthPasswordEdit->setEchoMode(QLineEdit::Password);
    m_ui->AuthConfirmPasswordEdit->setEchoMode(QLineEdit::Password);

    m_data = new UserData();
    m_model = new UserTableModel();
    m_model->SetData(m_data);
    m_delegate = new TableDelegate(TableType(1), m_ui->UsersTable);
    m_ui->UsersTable->setModel(m_model);
    m_selection = m_ui->UsersTable->selectionModel();
    QHeaderView *header = m_ui->UsersTable->horizontalHeader();
    header->resizeSection(0, kUserColumnWidth);
    header->setMinimumHeight(kHeaderHeight);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui->UsersTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_ui->UsersTable->setItemDelegate(m_delegate);

    SetWidgetProperty(m_ui->AuthPasswordCorrect, "correct", 2);
    SetWidgetProperty(m_ui->AuthPasswordConfirm, "confirm", 2);
    connect(m_ui->AuthPasswordEdit, &QLineEdit::textChanged, this, &UsersPage::OnPasswordChange);
    connect(m_ui->AuthConfirmPasswordEdit, &QLineEdit::textChanged, this, &UsersPage::OnPasswordConfirmChange);
    m_ui->AuthConfirmPasswordEdit->setEnabled(false);
    SetPanelEnabled(false);

    connect(m_data, &UserData::userDataChanged, m_model, &UserTableModel::OnUserDataChanged);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &UsersPage::ShowHighlighted);
}

UsersPage::~UsersPage()
{
    m_ui->UsersTable->setModel(nullptr);
    delete m_model;
    delete m_data;
}

void UsersPage::SetMayEdit(bool mayEdit)
{
    m_mayEdit = mayEdit;
    EnableButtons(mayEdit && !m_editing);
}

void UsersPage::EnableButtons(bool enable)
{
    for (QPushButton *b : {m_ui->BlockUser, m_ui->UnblockUser, m_ui->AddUser, m_ui->DeleteUser, m_ui->EditUser})
        b->setEnabled(enable);
}

void UsersPage::SetPanelEnabled(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->UserNameEdit, m_ui->UserDescriptionEdit,
                                                       m_ui->AuthLoginEdit, m_ui->AuthPasswordEdit, m_ui->SaveUser,
                                                       m_ui->CancelUser, m_ui->AdminButton, m_ui->SEngineerButton,
                                                       m_ui->EngineerButton, m_ui->WatcherButton})
        w->setEnabled(enable);
}

void UsersPage::Forget()
{
    m_mayEdit = false;
    if (m_editing)
        EndEdit();
    m_data->Clear();
    m_model->OnUserDataChanged();
    m_records.clear();
    m_records.shrink_to_fit();
    ClearPanel();
}

void UsersPage::ClearPanel()
{
    for (QLineEdit *field : {m_ui->UserNameEdit, m_ui->UserDescriptionEdit, m_ui->AuthLoginEdit,
                             m_ui->AuthPasswordEdit})
        field->clear();
    for (QPushButton *role : {m_ui->AdminButton, m_ui->SEngineerButton, m_ui->EngineerButton, m_ui->WatcherButton})
        role->setChecked(false);
}

void UsersPage::ShowList(quint32 lastUserId, quint32 count, const DataArr &records)
{
    // A new list replaces the one being edited: the edit is over.
    if (m_editing)
        EndEdit();
    const int before = CurrentRow();
    const bool hadSelection = before >= 0 && before < m_data->Count();
    const int selectedId = hadSelection ? m_data->GetInternalId(before) : 0;
    m_data->Clear();
    m_data->SetLastUserId(lastUserId);
    const size_t n = std::min<size_t>(count, records.size());
    for (size_t i = 0; i < n; ++i) {
        const _ACS_USER_DATA_UTF8 &r = records[i];
        m_data->AddUserDataItem(r.userId, r.blocked != 0, QString::fromStdString(ReadTextField(r.displayName)),
                                QString::fromStdString(ReadTextField(r.description)),
                                QString::fromStdString(ReadTextField(r.login)),
                                QString::fromStdString(ReadTextField(r.password)), r.adminMask, r.editMask,
                                r.watchMask);
    }
    if (n == 0)
        m_model->OnUserDataChanged();
    // The rows are refilled by position: the highlight follows its account,
    // and goes when the account is no longer listed.
    int row = -1;
    for (int i = 0; hadSelection && i < m_data->Count() && row < 0; ++i)
        if (m_data->GetInternalId(i) == selectedId)
            row = i;
    SelectRow(row);
    // The highlighted row may hold the same account as before, its texts
    // refreshed: no selection change tells the panel.
    ShowHighlighted();
}

int UsersPage::CurrentRow() const
{
    // The account a command acts on is the highlighted one; a current index
    // without a highlight (left by a Ctrl+click) is none.
    const QModelIndexList rows = m_selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool UsersPage::CurrentRowValid() const
{
    const int row = CurrentRow();
    return row >= 0 && row < m_data->Count();
}

void UsersPage::SelectRow(int row)
{
    if (row < 0 || row >= m_data->Count()) {
        m_selection->clear();
        return;
    }
    m_ui->UsersTable->selectRow(row);
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void UsersPage::ShowHighlighted()
{
    // A current row without a highlight (left by a Ctrl+click) is no
    // account: the panel must not keep showing one the commands do not act on.
    const int row = CurrentRow();
    if (row < 0 || row >= m_data->Count())
        return ClearPanel();
    m_ui->UserNameEdit->setText(m_data->GetName(row));
    m_ui->UserDescriptionEdit->setText(m_data->GetDescription(row));
    m_ui->AuthLoginEdit->setText(m_data->GetUser(row));
    m_ui->AdminButton->setChecked(m_data->IsAdmin(row));
    m_ui->EngineerButton->setChecked(m_data->IsEngineer(row));
    m_ui->SEngineerButton->setChecked(m_data->IsSEngineer(row));
    m_ui->WatcherButton->setChecked(m_data->IsWatcher(row));
}

void UsersPage::OnEngineerToggled(bool checked)
{
    if (checked)
        m_ui->WatcherButton->setChecked(true);
}

void UsersPage::OnEdit()
{
    if (!CurrentRowValid())
        return m_dialogs.Refuse(U("Редактирование пользователя"),
                                U("Необходимо выбрать пользователя для редактирования."));
    SetPanelEnabled(true);
    m_window.EnableControls(false);
    // The list stays put while an account is edited.
    m_ui->UsersTable->setEnabled(false);
    m_editing = true;
}

void UsersPage::OnAdd()
{
    m_adding = true;
    const uint32_t id = m_data->LastUserId();
    m_data->AddUserDataItem(id, false, U("Имя"), U("Описание"), U("Аккаунт"), QString(), 0, 0, 0);
    m_data->SetLastUserId(id + 1);
    SelectRow(m_data->Count() - 1);
    OnEdit();
}

void UsersPage::OnPasswordChange(const QString &text)
{
    if (!m_adding && text.isEmpty()) {
        SetWidgetProperty(m_ui->AuthPasswordCorrect, "correct", 2);
        return;
    }
    m_passwordLengthValid = UserRules::PasswordLengthValid(text);
    if (UserRules::PasswordAcceptable(text)) {
        SetWidgetProperty(m_ui->AuthPasswordCorrect, "correct", 0);
        m_ui->AuthConfirmPasswordEdit->setEnabled(true);
    } else {
        m_passwordLengthValid = false;
        m_ui->AuthConfirmPasswordEdit->setEnabled(false);
        m_ui->AuthConfirmPasswordEdit->clear();
        SetWidgetProperty(m_ui->AuthPasswordConfirm, "confirm", 2);
        SetWidgetProperty(m_ui->AuthPasswordCorrect, "correct", 1);
    }
}

void UsersPage::OnPasswordConfirmChange(const QString &text)
{
    SetWidgetProperty(m_ui->AuthPasswordConfirm, "confirm", text == m_ui->AuthPasswordEdit->text() ? 0 : 1);
}

void UsersPage::EndEdit()
{
    SetPanelEnabled(false);
    m_ui->AuthConfirmPasswordEdit->setEnabled(false);
    m_ui->AuthPasswordEdit->clear();
    m_ui->AuthConfirmPasswordEdit->clear();
    SetWidgetProperty(m_ui->AuthPasswordCorrect, "correct", 2);
    SetWidgetProperty(m_ui->AuthPasswordConfirm, "confirm", 2);
    m_adding = false;
    m_editing = false;
    m_window.RestoreControls();
}

void UsersPage::OnSave()
{
    const QString title = U("Сохранение пользователя");
    const int row = CurrentRow();
    if (row < 0 || row >= m_data->Count()) {
        EndEdit();
        return;
    }
    const QString login = m_ui->AuthLoginEdit->text();
    for (int i = 0; i < m_data->Count(); ++i) {
        if (i != row && m_data->GetUser(i) == login)
            return m_dialogs.Refuse(title, U("Пользователь с такой учетной записью уже существует."));
    }
    const QString password = m_ui->AuthPasswordEdit->text();
    const unsigned correct = m_ui->AuthPasswordCorrect->property("correct").toUInt();
    if (correct == 1 || (m_adding && password.isEmpty()))
        return m_dialogs.Refuse(title, U("Пароль не соответствует требованиям."));
    // A new password counts only once it was confirmed.
    if (!password.isEmpty() && m_ui->AuthConfirmPasswordEdit->text() != password)
        return m_dialogs.Refuse(title, U("Пароли не совпадают."));

    m_data->ChangeName(row, m_ui->UserNameEdit->text());
    m_data->ChangeDescription(row, m_ui->UserDescriptionEdit->text());
    m_data->ChangeUser(row, login);
    if (!password.isEmpty())
        m_data->ChangePassword(row, password);
    const UserRules::RightMasks masks = UserRules::MasksFromRoles({m_ui->AdminButton->isChecked(),
                                                                   m_ui->SEngineerButton->isChecked(),
                                                                   m_ui->EngineerButton->isChecked(),
                                                                   m_ui->WatcherButton->isChecked()});
    m_data->ChangeRightMask(row, masks.admin, masks.edit, masks.watch);
    EndEdit();
    m_ui->UsersTable->viewport()->update();
    m_window.CheckSent(SendList());
}

void UsersPage::OnCancel()
{
    if (m_adding)
        m_data->DeleteUserDataItem(m_data->Count() - 1);
    ShowHighlighted();
    EndEdit();
}

void UsersPage::OnDelete()
{
    const QString title = U("Удаление пользователя");
    const int row = CurrentRow();
    if (!m_dialogs.Confirm(title, U("Вы действительно хотите удалить выбранного пользователя?")))
        return;
    if (row < 0 || row >= m_data->Count() || row != CurrentRow())
        return m_dialogs.Refuse(title, U("Необходимо выбрать пользователя для удаления."));
    m_data->DeleteUserDataItem(row);
    m_window.CheckSent(SendList());
    SelectRow(row - 1);
}

void UsersPage::OnBlock()
{
    m_data->ChangeBlockedStatus(CurrentRow(), true);
    m_window.CheckSent(SendList());
}

void UsersPage::OnUnblock()
{
    m_data->ChangeBlockedStatus(CurrentRow(), false);
    m_window.CheckSent(SendList());
}

bool UsersPage::SendList()
{
    m_records.assign(size_t(m_data->Count()), _ACS_USER_DATA_UTF8{});
    for (int i = 0; i < m_data->Count(); ++i) {
        _ACS_USER_DATA_UTF8 &r = m_records[size_t(i)];
        r.blocked = m_data->GetBlockedStatus(i) ? 1 : 0;
        r.userId = uint32_t(m_data->GetInternalId(i));
        WriteTextField(r.login, Utf8(m_data->GetUser(i)));
        WriteTextField(r.password, Utf8(m_data->GetPassword(i)));
        WriteTextField(r.displayName, Utf8(m_data->GetName(i)));
        WriteTextField(r.description, Utf8(m_data->GetDescription(i)));
        r.editMask = m_data->GetEditMask(i);
        r.watchMask = m_data->GetWatchMask(i);
        r.adminMask = m_data->GetAdminMask(i);
    }
    const bool sent = m_request->SendUserList(m_records.data(), uint32_t(m_records.size()), m_data->LastUserId());
    // The buffer holds every password in the clear: it lives only for the send.
    std::fill(m_records.begin(), m_records.end(), _ACS_USER_DATA_UTF8{});
    m_records.clear();
    return sent;
}
