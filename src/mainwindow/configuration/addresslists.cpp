#include "addresslists.h"
#include "ui_mainwindow.h"

#include "IPListForm.h"
#include "configurationpage.h"
#include "dialogrunner.h"
#include "mainwindow.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "windowhelpers.h"

namespace {

const unsigned char *Bytes(const QByteArray &utf8)
{
    return reinterpret_cast<const unsigned char *>(utf8.constData());
}

} // namespace

AddressLists::AddressLists(MainWindow &window, Ui::MainWindow *ui, AsyncRequest *request, DialogRunner &dialogs,
                           ConfigurationPage &page)
    : m_window(window), m_ui(ui), m_request(request), m_dialogs(dialogs), m_page(page)
{
    m_form = new IPListForm(&window, Qt::FramelessWindowHint);
    m_form->SetTitle(U("Список серверов для отсылки звука и состояний"));
    m_form->hide();
    connect(ui->WSSettings, &QPushButton::clicked, this, &AddressLists::OnWorkSetSettings);
    connect(ui->RSettings, &QPushButton::clicked, this, &AddressLists::OnRepositorySettings);
    connect(&page, &ConfigurationPage::addressListsWanted, this, &AddressLists::Request);
}

void AddressLists::CloseDialogs()
{
    m_dialogs.CloseByProgram(m_form);
}

void AddressLists::Request(const _NavigIdGUID &id)
{
    // The lists are shown and written back for this set, whatever is selected
    // when they arrive; older halves of an earlier request are dropped.
    m_target = id;
    m_statesArrived = false;
    m_soundArrived = false;
    _NavigIdGUID request = id;
    const bool notify = m_request->GetNotifyAddresses(&request);
    request = id;
    const bool log = m_request->GetLogAddresses(&request);
    m_window.CheckSent(notify && log);
}

void AddressLists::OnRepositorySettings()
{
    const QString title = U("Назначение списка адресов");
    MSIDetails item;
    if (m_page.Tree().GetSelectedItemFullDetails(item) != 0)
        return m_dialogs.Refuse(title, U("Необходимо выбрать набор, для которого необходимо задать адреса."));
    if (item.kind != MSI_SET)
        return m_dialogs.Refuse(title, U("Выбранный объект не является набором."));
    Request(IdOf(item));
}

void AddressLists::OnWorkSetSettings()
{
    TableModel &table = m_page.Table();
    if (table.rowCount() == 0)
        return;
    table.SetSelectedItem(0);
    m_ui->WorkConfigTable->selectRow(0);
    MSIDetails item;
    if (table.GetSelectedItemFullDetails(item) != 0)
        return;
    _NavigIdGUID id{};
    id.guid = item.guid;
    Request(id);
}

void AddressLists::OnStatesList(const QString &text)
{
    m_states = text;
    m_statesArrived = true;
    if (m_soundArrived)
        ShowBoth();
}

void AddressLists::OnSoundList(const QString &text)
{
    m_sounds = text;
    m_soundArrived = true;
    if (m_statesArrived)
        ShowBoth();
}

void AddressLists::ShowBoth()
{
    m_statesArrived = false;
    m_soundArrived = false;
    if (m_form->isVisible())
        return;
    const _NavigIdGUID target = m_target;
    m_form->SetIPLists(m_states, m_sounds);
    if (m_dialogs.Run(m_form) != DialogEnd::Accepted || !m_window.IsLoggedIn())
        return;
    const QByteArray states = m_form->GetIPStatesList().toUtf8();
    const QByteArray sounds = m_form->GetIPSoundsList().toUtf8();
    _NavigIdGUID id = target;
    const bool notify = m_request->SetNotifyAddresses(&id, Bytes(states), uint32_t(states.size()));
    id = target;
    const bool log = m_request->SetLogAddresses(&id, Bytes(sounds), uint32_t(sounds.size()));
    m_window.CheckSent(notify && log);
}
