#include "addresslists.h"
#include "ui_mainwindow.h"

#include "IPListForm.h"
#include "configurationpage.h"
#include "dialogrunner.h"
#include "mainwindow.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "windowhelpers.h"

AddressLists::AddressLists(const PageContext &context, ConfigurationPage &page)
    : WindowPage(context), m_page(page)
{
    m_form = new IPListForm(&m_window, Qt::FramelessWindowHint);
    m_form->SetTitle(U("Список серверов для отсылки звука и состояний"));
    m_form->hide();
    connect(m_ui->WSSettings, &QPushButton::clicked, this, &AddressLists::OnWorkSetSettings);
    connect(m_ui->RSettings, &QPushButton::clicked, this, &AddressLists::OnRepositorySettings);
    connect(&page, &ConfigurationPage::addressListsWanted, this, &AddressLists::Request);
}

void AddressLists::CloseDialogs()
{
    m_dialogs.CloseByProgram(m_form);
}

void AddressLists::Forget()
{
    ++m_session;
    m_statesArrived = false;
    m_soundArrived = false;
}

void AddressLists::Request(const _NavigIdGUID &id)
{
    // The lists are shown and written back for this set, whatever is selected
    // when they arrive; older halves of an earlier request are dropped.
    m_target = id;
    m_targetSession = m_session;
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
    m_page.ReadViewSelections();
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
    Take(m_states, m_statesArrived, text);
}

void AddressLists::OnSoundList(const QString &text)
{
    Take(m_sounds, m_soundArrived, text);
}

void AddressLists::Take(QString &list, bool &arrived, const QString &text)
{
    if (m_targetSession != m_session)
        return;
    list = text;
    arrived = true;
    if (m_statesArrived && m_soundArrived)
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
    const unsigned session = m_session;
    if (m_dialogs.Run(m_form) != DialogEnd::Accepted || !m_window.IsLoggedIn() || session != m_session)
        return;
    const QByteArray states = m_form->GetIPStatesList().toUtf8();
    const QByteArray sounds = m_form->GetIPSoundsList().toUtf8();
    _NavigIdGUID id = target;
    const bool notify = m_request->SetNotifyAddresses(&id, Utf8Bytes(states), uint32_t(states.size()));
    id = target;
    const bool log = m_request->SetLogAddresses(&id, Utf8Bytes(sounds), uint32_t(sounds.size()));
    m_window.CheckSent(notify && log);
}
