#include "configurationpage.h"
#include "ui_mainwindow.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <cstring>
#include <utility>

#include "ExerciseActionForm.h"
#include "OneFieldForm.h"
#include "TableDelegate.h"
#include "TreeDelegate.h"
#include "dialogrunner.h"
#include "mainwindow.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "windowhelpers.h"

namespace {

// Column widths of the views, in pixels: the name column.
constexpr int kNameColumnWidth = 275;
constexpr int kNameColumnMaxWidth = 350;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 20;

bool SameIdentity(const MSIDetails &a, const MSIDetails &b)
{
    return a.kind == b.kind && a.projectId == b.projectId && a.setId == b.setId && a.configId == b.configId &&
           std::memcmp(&a.guid, &b.guid, sizeof(_GUID)) == 0;
}

uint32_t ObjectTypeOf(MSIType kind)
{
    switch (kind) {
    case MSI_PROJECT:
        return NavigatorNodeCopy::kProject;
    case MSI_SET:
        return NavigatorNodeCopy::kSet;
    case MSI_CONFIG:
        return NavigatorNodeCopy::kConfig;
    default:
        return 0;
    }
}

// The name column is as wide as the name fits, the description takes the rest.
void SetUpHeader(QHeaderView *header)
{
    header->resizeSection(0, kNameColumnWidth);
    header->setMinimumHeight(kHeaderHeight);
    header->setVisible(true);
    header->setMaximumSectionSize(kNameColumnMaxWidth);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Whether the index lies in rows first..last under parent, or below them.
bool Leaving(QModelIndex index, const QModelIndex &parent, int first, int last)
{
    for (; index.isValid(); index = index.parent())
        if (index.row() >= first && index.row() <= last && index.parent() == parent)
            return true;
    return false;
}

// Rows are about to leave the model the view shows. A view whose current
// row leaves makes a neighbour current, and in single selection highlights
// it: that would be an object the user never picked, and the next command
// would act on it. So what points into the leaving rows lets go first; the
// rest of the selection stays.
void ForgetLeavingRows(QAbstractItemView *view, const QAbstractItemModel *model, const QModelIndex &parent,
                       int first, int last)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (view->model() != model || !selection)
        return;
    if (Leaving(selection->currentIndex(), parent, first, last))
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    for (const QModelIndex &picked : selection->selectedIndexes()) {
        if (Leaving(picked, parent, first, last)) {
            selection->clearSelection();
            break;
        }
    }
}

} // namespace

_NavigIdGUID IdOf(const MSIDetails &d)
{
    _NavigIdGUID id{};
    id.projectId = d.projectId;
    id.setId = d.setId;
    id.guid = d.guid;
    return id;
}

ConfigurationPage::ConfigurationPage(const PageContext &context)
    : WindowPage(context)
{
    using Command = void (ConfigurationPage::*)();
    const std::pair<QPushButton *, Command> buttons[] = {
        {m_ui->RCopy, &ConfigurationPage::OnCopyRepToRepStart},
        {m_ui->RPaste, &ConfigurationPage::OnCopyRepToRepExecute},
        {m_ui->WSDelete, &ConfigurationPage::OnDeleteWorkConfig},
        {m_ui->RDelete, &ConfigurationPage::OnDeleteRepItem},
        {m_ui->RAddFolder, &ConfigurationPage::OnAddProject},
        {m_ui->RAddSet, &ConfigurationPage::OnAddSet},
        {m_ui->RMove, &ConfigurationPage::OnCopyRepToWork},
        {m_ui->RSetCurrent, &ConfigurationPage::OnRepSetCurrentCfg},
        {m_ui->WSSetCurrent, &ConfigurationPage::OnSetCurrentCfg},
        {m_ui->WSMove, &ConfigurationPage::OnCopyWorkToRep},
        {m_ui->WSMoveAll, &ConfigurationPage::OnCopyAllWorkToRep},
        {m_ui->WSCopy, &ConfigurationPage::OnCopyWorkToWork},
    };
    for (const auto &[button, command] : buttons)
        connect(button, &QPushButton::clicked, this, command);
    connect(m_ui->RepositoryTree, &QWidget::customContextMenuRequested, this,
            &ConfigurationPage::OnRepositoryTreeRightClick);
    connect(m_ui->WorkConfigTable, &QWidget::customContextMenuRequested, this,
            &ConfigurationPage::OnWorkConfigTableRightClick);
    connect(m_ui->RepositoryTree, &QAbstractItemView::clicked, this, &ConfigurationPage::OnTreeClick);
    connect(m_ui->WorkConfigTable, &QAbstractItemView::clicked, this, &ConfigurationPage::OnTableClick);
    m_ui->RepositoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->WorkConfigTable->setContextMenuPolicy(Qt::CustomContextMenu);

    const Qt::WindowFlags frameless = Qt::FramelessWindowHint;
    m_renameForm = new OneFieldForm(&m_window, frameless);
    m_renameForm->SetNameCheck(true);  // a new name obeys the same rules as a created one
    m_describeForm = new OneFieldForm(&m_window, frameless);
    m_actionForm = new ExerciseActionForm(EA_AddProject, &m_window, frameless);
    m_actionForm->setWindowTitle(QStringLiteral(" "));
    for (QDialog *d : std::initializer_list<QDialog *>{m_renameForm, m_describeForm, m_actionForm})
        d->hide();
    m_renameForm->SetRequester(m_request);
    m_describeForm->SetRequester(m_request);
    m_actionForm->SetRequester(m_request);

    m_treeModel = std::make_unique<TreeModel>();
    m_emptyTreeModel = std::make_unique<TreeModel>();
    m_tableModel = std::make_unique<TableModel>();
    m_emptyTableModel = std::make_unique<TableModel>();
    m_workSetDelegate = new TableDelegate(TableType(0), m_ui->WorkConfigTable);
    m_treeDelegate = std::make_unique<TreeDelegate>(nullptr);
    // Connected before any view shows the live models, so that this runs
    // before the view's own answer to the removal (slots run in the order
    // they were connected; setModel connects the view anew each time).
    connect(m_treeModel.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                ForgetLeavingRows(m_ui->RepositoryTree, m_treeModel.get(), parent, first, last);
            });
    connect(m_tableModel.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                ForgetLeavingRows(m_ui->WorkConfigTable, m_tableModel.get(), parent, first, last);
            });
    m_ui->RepositoryTree->setModel(m_treeModel.get());
    m_ui->WorkConfigTable->setModel(m_tableModel.get());
    FollowViewSelections();

    SetUpHeader(m_ui->RepositoryTree->header());
    SetUpHeader(m_ui->WorkConfigTable->horizontalHeader());
    m_ui->WorkConfigTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_ui->WorkConfigTable->setItemDelegate(m_workSetDelegate);
    m_ui->RepositoryTree->setItemDelegate(m_treeDelegate.get());
}

ConfigurationPage::~ConfigurationPage()
{
    // The views outlive the page: they let go of its models and delegate first.
    m_ui->RepositoryTree->setModel(nullptr);
    m_ui->WorkConfigTable->setModel(nullptr);
    m_ui->RepositoryTree->setItemDelegate(nullptr);
}

void ConfigurationPage::AttachLiveModels(bool live)
{
    m_ui->RepositoryTree->setModel(live ? m_treeModel.get() : m_emptyTreeModel.get());
    m_ui->WorkConfigTable->setModel(live ? m_tableModel.get() : m_emptyTableModel.get());
    FollowViewSelections();
    // Whoever logs in next starts with nothing highlighted, so nothing is
    // selected for the commands either, and with no copy started.
    m_treeModel->SetSelectedItem(nullptr);
    m_treeModel->SetRTRSource(nullptr);
    m_tableModel->ClearSelection();
    m_ui->RepositoryTree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_ui->WorkConfigTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void ConfigurationPage::ClearModels()
{
    m_tableModel->Clear();
    m_treeModel->Clear();
}

void ConfigurationPage::UpdateViews()
{
    m_ui->RepositoryTree->viewport()->update();
    m_ui->WorkConfigTable->viewport()->update();
}

void ConfigurationPage::CloseDialogs()
{
    for (QDialog *d : std::initializer_list<QDialog *>{m_renameForm, m_describeForm, m_actionForm})
        m_dialogs.CloseByProgram(d);
}

bool ConfigurationPage::Prepare(MSIDetails *tree, MSIDetails *table, const std::function<bool()> &ask)
{
    if (tree)
        m_treeModel->GetSelectedItemFullDetails(*tree);
    if (table)
        m_tableModel->GetSelectedItemFullDetails(*table);
    if (!ask())
        return false;
    // The dialog ran an event loop: a reply may have removed what it was
    // asked about, or the user may have highlighted something else.
    return (!tree || TreeSelectionStill(*tree)) && (!table || TableSelectionStill(*table));
}

std::string ConfigurationPage::ActionName() const
{
    return Utf8(m_actionForm->GetName());
}

std::string ConfigurationPage::ActionDesc() const
{
    return Utf8(m_actionForm->GetDesc());
}

void ConfigurationPage::FollowViewSelections()
{
    // setModel gives each view a new selection model; Qt::UniqueConnection
    // keeps a second call for the same one from doubling the link.
    connect(m_ui->RepositoryTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConfigurationPage::OnTreeSelectionChanged, Qt::UniqueConnection);
    connect(m_ui->WorkConfigTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConfigurationPage::OnTableSelectionChanged, Qt::UniqueConnection);
}

// The object a command acts on is the one the view highlights, however it
// got highlighted (click, keys, type-ahead) and also when the highlight went
// away with a removed row.
void ConfigurationPage::OnTreeSelectionChanged()
{
    const QModelIndexList picked = m_ui->RepositoryTree->selectionModel()->selectedIndexes();
    m_treeModel->SetSelectedItem(picked.isEmpty() ? nullptr : m_treeModel->ItemAt(picked.first()));
}

void ConfigurationPage::OnTableSelectionChanged()
{
    const QModelIndexList picked = m_ui->WorkConfigTable->selectionModel()->selectedIndexes();
    if (picked.isEmpty() || picked.first().model() != m_tableModel.get())
        m_tableModel->ClearSelection();
    else
        m_tableModel->SetSelectedItem(picked.first().row());
}

// A click restarts the server's inactivity timer; the selection it made is
// taken from the view (a Ctrl+click unhighlights the clicked row).
void ConfigurationPage::OnTreeClick(const QModelIndex &)
{
    m_request->ResetTimeOut();
    OnTreeSelectionChanged();
}

void ConfigurationPage::OnTableClick(const QModelIndex &)
{
    m_request->ResetTimeOut();
    OnTableSelectionChanged();
}

bool ConfigurationPage::RunAction(int action, const QString &name, const QString &desc)
{
    m_actionForm->SetFlag(ExerciseActions(action));
    m_actionForm->SetName(name);
    m_actionForm->SetDesc(desc);
    return m_dialogs.Run(m_actionForm) == DialogEnd::Accepted;
}

void ConfigurationPage::ReadViewSelections()
{
    OnTreeSelectionChanged();
    OnTableSelectionChanged();
}

bool ConfigurationPage::TreeSelectionStill(const MSIDetails &before)
{
    ReadViewSelections();
    MSIDetails now;
    return m_treeModel->GetSelectedItemFullDetails(now) == 0 && SameIdentity(before, now);
}

bool ConfigurationPage::TableSelectionStill(const MSIDetails &before)
{
    ReadViewSelections();
    MSIDetails now;
    return m_tableModel->GetSelectedItemFullDetails(now) == 0 && SameIdentity(before, now);
}

void ConfigurationPage::OnAddProject()
{
    if (!Prepare(nullptr, nullptr, [this] { return RunAction(EA_AddProject, QString(), QString()); }))
        return;
    m_window.SendAndWait([this] { return m_request->AddRepositoryFolder(ActionName(), ActionDesc()); });
}

const VerdictTexts kAddSetVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать папку, в которую вы хотите добавить набор."}},
    "Неизвестная ошибка добавления набора: "};

void ConfigurationPage::OnAddSet()
{
    ReadViewSelections();
    MSIDetails item;
    if (!m_dialogs.Allowed(m_treeModel->CanAddSet(), U("Добавление набора"), kAddSetVerdicts) ||
        !Prepare(&item, nullptr, [this] { return RunAction(EA_AddConfigSet, QString(), QString()); }))
        return;
    m_window.SendAndWait([&] { return m_request->AddRepositorySet(item.projectId, ActionName(), ActionDesc()); });
}

const VerdictTexts kDeleteRepItemVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать элемент дерева для удаления."},
     {MV_LAST_CONFIG, "Невозможно удалить последнюю конфигурацию в наборе.", "Удаление конфигурации"}},
    "Неизвестная ошибка удаления: "};

// The question before a repository object is deleted, by its kind.
struct DeleteQuestion {
    MSIType kind;
    const char *title;
    const char *text;
};
const DeleteQuestion kDeleteQuestions[] = {
    {MSI_PROJECT, "Удаление проекта", "Вы действительно хотите удалить выбранный проект?"},
    {MSI_SET, "Удаление набора", "Вы действительно хотите удалить выбранный набор?"},
    {MSI_CONFIG, "Удаление конфигурации", "Вы действительно хотите удалить выбранную конфигурацию?"},
};
const DeleteQuestion kDeleteUnknownQuestion = {MSI_ROOT, "Удаление неизвестного объекта",
                                               "Вы действительно хотите удалить объект?"};

void ConfigurationPage::OnDeleteRepItem()
{
    ReadViewSelections();
    MSIDetails item;
    if (!m_dialogs.Allowed(m_treeModel->CanDeleteItem(), U("Удаление"), kDeleteRepItemVerdicts))
        return;
    auto ask = [this, &item] {
        const DeleteQuestion *q = &kDeleteUnknownQuestion;
        for (const DeleteQuestion &row : kDeleteQuestions)
            if (row.kind == item.kind)
                q = &row;
        return m_dialogs.Confirm(U(q->title), U(q->text));
    };
    if (!Prepare(&item, nullptr, ask))
        return;
    m_window.SendAndWait([&] { return m_request->DeleteRepositoryItem(IdOf(item), item.kind); });
}

const VerdictTexts kCopyRepToWorkVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите перенести в рабочий набор."},
     {MV_NOT_SET_OR_CONFIG, "Текущий элемент не является конфигурацией или набором."}},
    "Неизвестная ошибка копирования: "};

void ConfigurationPage::OnCopyRepToWork()
{
    ReadViewSelections();
    MSIDetails item;
    if (!m_dialogs.Allowed(m_treeModel->CanCopyToWork(), U("Копирование в рабочий набор"), kCopyRepToWorkVerdicts) ||
        !Prepare(&item, nullptr, [this] {
            return RunAction(EA_CopyRepToWork, m_treeModel->GetSelectedItemName(), m_treeModel->GetSelectedItemDesc());
        }))
        return;
    m_window.SendAndWait([&] {
        return item.kind == MSI_CONFIG
                   ? m_request->CopyConfigRepToWork(item.projectId, item.setId, item.guid, ActionName(), ActionDesc())
                   : m_request->CopySetRepToWork(item.projectId, item.setId, item.guid, ActionName(), ActionDesc());
    });
}

void ConfigurationPage::OnRepSetCurrentCfg()
{
    ReadViewSelections();
    const QString title = U("Назначение активной конфигурации");
    MSIDetails item;
    if (m_treeModel->GetSelectedItemFullDetails(item) != 0)
        return m_dialogs.Refuse(title, U("Необходимо выбрать конфигурацию, которую вы хотите назначить активной."));
    if (item.kind != MSI_CONFIG)
        return m_dialogs.Refuse(title, U("Выбранный объект не является конфигурацией."));
    m_window.CheckSent(m_request->SetCurrentRepConfig(item.projectId, item.setId, item.guid,
                                             Utf8(m_treeModel->GetSelectedItemName()),
                                             Utf8(m_treeModel->GetSelectedItemDesc())));
}

void ConfigurationPage::OnCopyRepToRepStart()
{
    ReadViewSelections();
    if (m_treeModel->CanStartRTRCopy() == MV_ALLOWED)
        m_treeModel->SetRTRSource(m_treeModel->SelectedItem());
}

const VerdictTexts kCopyRepToRepVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать объект, куда вы хотите скопировать."},
     {MV_NO_COPY_SOURCE, "Необходимо выбрать объект, копию которого вы ходите сделать."},
     {MV_TARGET_NOT_SET, "Необходимо выбрать набор, в который вы хотите скопировать конфигурацию.",
      "Копирование конфигурации"},
     {MV_NOT_PROJECT, "Необходимо выбрать проект, в который вы хотите скопировать набор.",
      "Копирование конфигурации"}},
    "Неизвестная ошибка копирования: "};

// The action dialog of a repository-to-repository copy, by the source's kind.
struct RTRCopyAction {
    MSIType kind;
    int action;
};
const RTRCopyAction kRTRCopyActions[] = {
    {MSI_CONFIG, EA_CopyConfigRepToRep},
    {MSI_SET, EA_CopySetRepToRep},
    {MSI_PROJECT, EA_CopyProjectRepToRep},
};

void ConfigurationPage::OnCopyRepToRepExecute()
{
    ReadViewSelections();
    if (!m_dialogs.Allowed(m_treeModel->CanExecuteRTRCopy(), U("Копирование объекта"), kCopyRepToRepVerdicts))
        return;
    MSIDetails target, source;
    m_treeModel->GetDetailsForRTRCopy(target, source);
    int action = -1;
    for (const RTRCopyAction &row : kRTRCopyActions)
        if (row.kind == source.kind)
            action = row.action;
    bool sent = false;
    auto ask = [&] {
        if (action < 0 || !RunAction(action, m_treeModel->GetRTRName() + U("(копия)"), m_treeModel->GetRTRDesc()))
            return false;
        // The copy source must still be the one the dialog was opened for.
        MSIDetails targetNow, sourceNow;
        if (!m_treeModel->RTRSource())
            return false;
        m_treeModel->GetDetailsForRTRCopy(targetNow, sourceNow);
        return SameIdentity(source, sourceNow);
    };
    // A project is copied beside itself: the target does not matter.
    if (Prepare(source.kind == MSI_PROJECT ? nullptr : &target, nullptr, ask)) {
        m_window.SendAndWait([&] {
            if (source.kind == MSI_CONFIG)
                sent = m_request->CopyConfigRepToRep(target, source, ActionName(), ActionDesc());
            else if (source.kind == MSI_SET)
                sent = m_request->CopySetRepToRep(target, source, ActionName(), ActionDesc());
            else
                sent = m_request->CopyProjectRepToRep(source, ActionName(), ActionDesc());
            return sent;
        });
    }
    AppLog("server", QStringLiteral("Server copy rep-rep request result: %1").arg(sent ? 1 : 0));
}

const VerdictTexts kDeleteWorkConfigVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию для удаления."},
     {MV_ACTIVE_CONFIG, "Невозможно удалить активную конфигурацию."}},
    "Неизвестная ошибка удаления: "};

void ConfigurationPage::OnDeleteWorkConfig()
{
    ReadViewSelections();
    const QString title = U("Удаление конфигурации");
    MSIDetails item;
    if (!m_dialogs.Allowed(m_tableModel->CanDeleteConfig(), title, kDeleteWorkConfigVerdicts) ||
        !Prepare(nullptr, &item,
                 [&] { return m_dialogs.Confirm(title, U("Вы действительно хотите удалить выбранную конфигурацию?")); }))
        return;
    m_window.SendAndWait([&] {
        const bool sent = m_request->DeleteWorkConfig(item.guid);
        m_tableModel->ClearSelection();
        m_ui->WorkConfigTable->clearSelection();
        return sent;
    });
}

const VerdictTexts kSetCurrentCfgVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите назначить активной."},
     {MV_ACTIVE_CONFIG, "Выбранная конфигурация уже является активной."}},
    "Неизвестная ошибка назначения активной конфигурации: "};

void ConfigurationPage::OnSetCurrentCfg()
{
    ReadViewSelections();
    if (!m_dialogs.Allowed(m_tableModel->CanSetActive(), U("Назначение активной конфигурации"), kSetCurrentCfgVerdicts))
        return;
    m_window.SendAndWait([this] { return m_request->SetCurrentConfiguration(m_tableModel->GetSelectedConfigGUID()); });
}

const VerdictTexts kCopyWorkToRepSourceVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите перенести в репозиторий."}},
    "Неизвестная ошибка копирования: "};
const VerdictTexts kCopyWorkToRepTargetVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор, в который вы хотите перенести конфигурацию."},
     {MV_NOT_SET_OR_CONFIG, "Необходимо выбрать набор, в который вы хотите скопировать."}},
    "Неизвестная ошибка копирования: "};

void ConfigurationPage::OnCopyWorkToRep()
{
    ReadViewSelections();
    const QString title = U("Копирование в репозиторий");
    MSIDetails target, config;
    if (!m_dialogs.Allowed(m_tableModel->CanCopyToRep(), title, kCopyWorkToRepSourceVerdicts) ||
        !m_dialogs.Allowed(m_treeModel->CanCopyFromWork(), title, kCopyWorkToRepTargetVerdicts) ||
        !Prepare(&target, &config, [this] {
            return RunAction(EA_CopyWorkToRep, m_tableModel->GetSelectedItemName(),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    m_window.SendAndWait([&] {
        return m_request->CopyConfigFromWorkToRep(target.projectId, target.setId, config.guid, ActionName(),
                                                  ActionDesc());
    });
}

void ConfigurationPage::OnCopyAllWorkToRep()
{
    ReadViewSelections();
    if (m_treeModel->CanCopyAllFromWork() != MV_ALLOWED)
        return;
    MSIDetails target, config;
    const bool haveConfig = m_tableModel->GetSelectedItemFullDetails(config) == 0;
    if (!Prepare(&target, nullptr, [this] {
            return RunAction(EA_CopyWorkToRep, m_tableModel->GetSelectedItemName(),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    // The working configuration is optional here: zero when none is (still)
    // highlighted.
    _GUID guid{};
    if (haveConfig && TableSelectionStill(config))
        guid = config.guid;
    m_window.SendAndWait([&] {
        return m_request->CopySetFromWorkToRep(target.projectId, target.setId, guid, ActionName(), ActionDesc());
    });
}

const VerdictTexts kCopyWorkToWorkVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, копию которой вы хотите сделать."}},
    "Неизвестная ошибка копирования: "};

void ConfigurationPage::OnCopyWorkToWork()
{
    ReadViewSelections();
    MSIDetails config;
    if (!m_dialogs.Allowed(m_tableModel->CanCopyToRep(), U("Копирование конфигурации"), kCopyWorkToWorkVerdicts) ||
        !Prepare(nullptr, &config, [this] {
            return RunAction(EA_CopyWorkToWork, m_tableModel->GetSelectedItemName() + U("(копия)"),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    m_window.SendAndWait([&] { return m_request->CopyFromWorkToWork(config.guid, ActionName(), ActionDesc()); });
}

bool ConfigurationPage::AskOneField(OneFieldForm *form, const QString &title, const QString &text, const QString &label,
                             const MSIDetails &item)
{
    form->SetTitle(title);
    form->SetEditText(text);
    form->SetLabelText(label);
    if (m_dialogs.Run(form) != DialogEnd::Accepted)
        return false;
    // A configuration of the working set has no project and no set.
    return item.kind == MSI_CONFIG && item.projectId == 0 && item.setId == 0 ? TableSelectionStill(item)
                                                                             : TreeSelectionStill(item);
}

void ConfigurationPage::RenameItem(const MSIDetails &item, const QString &name, const QString &desc)
{
    if (!AskOneField(m_renameForm, U("Переименовать"), name, U("Название"), item))
        return;
    _NavigIdGUIDRenameUTF8 record{};
    record.id = IdOf(item);
    WriteTextField(record.name, Utf8(m_renameForm->GetEditText()));
    WriteTextField(record.description, Utf8(desc));
    m_window.SendAndWait([&] { return m_request->RenameObject(&record, item.kind); });
}

void ConfigurationPage::DescribeItem(const MSIDetails &item, const QString &desc)
{
    if (!AskOneField(m_describeForm, U("Изменить описание"), desc, U("Описание"), item))
        return;
    _NavigIdGUIDPropertyUTF8 record{};
    record.objType = ObjectTypeOf(item.kind);
    record.projectId = item.projectId;
    record.setId = item.setId;
    record.configId = item.configId;
    record.guid = item.guid;
    WriteTextField(record.text, Utf8(m_describeForm->GetEditText()));
    m_window.SendAndWait([&] { return m_request->SetObjectDescription(&record, item.kind); });
}

void ConfigurationPage::OnRepositoryTreeRightClick(const QPoint &pos)
{
    QMenu menu(&m_window);
    QAction *rename = menu.addAction(U("Переименовать"));
    QAction *describe = menu.addAction(U("Изменить описание"));
    const QModelIndex index = m_ui->RepositoryTree->indexAt(pos);
    m_treeModel->SetSelectedItem(index.isValid() ? m_treeModel->ItemAt(index) : nullptr);
    if (!index.isValid()) {
        m_ui->RepositoryTree->clearSelection();
        return;
    }
    // The menu's object is highlighted, like any object a command acts on.
    m_ui->RepositoryTree->setCurrentIndex(index);
    MSIDetails item;
    if (m_treeModel->GetSelectedItemFullDetails(item) != 0)
        return;
    QAction *addresses = nullptr;
    QAction *activate = nullptr;
    if (item.kind == MSI_SET)
        addresses = menu.addAction(U("Задать адреса для отсылки состояний и звуков"));
    if (item.kind == MSI_CONFIG)
        activate = menu.addAction(U("Назначить активной"));
    const QString name = m_treeModel->GetSelectedItemName();
    const QString desc = m_treeModel->GetSelectedItemDesc();
    QAction *chosen = menu.exec(m_ui->RepositoryTree->viewport()->mapToGlobal(pos));
    if (!chosen || !TreeSelectionStill(item))
        return;
    if (chosen == rename) {
        RenameItem(item, name, desc);
    } else if (chosen == describe) {
        DescribeItem(item, desc);
    } else if (chosen == addresses) {
        emit addressListsWanted(IdOf(item));
    } else if (chosen == activate) {
        m_window.CheckSent(m_request->SetCurrentRepConfig(item.projectId, item.setId, item.guid, Utf8(name), Utf8(desc)));
    }
}

void ConfigurationPage::OnWorkConfigTableRightClick(const QPoint &pos)
{
    const QModelIndex index = m_ui->WorkConfigTable->indexAt(pos);
    if (!index.isValid())
        return;
    m_tableModel->SetSelectedItem(index.row());
    m_ui->WorkConfigTable->selectRow(index.row());
    MSIDetails item;
    if (m_tableModel->GetSelectedItemFullDetails(item) != 0)
        return;
    QMenu menu(&m_window);
    QAction *activate = menu.addAction(U("Назначить активной"));
    QAction *rename = menu.addAction(U("Переименовать"));
    QAction *describe = menu.addAction(U("Изменить описание"));
    const QString name = m_tableModel->GetSelectedItemName();
    const QString desc = m_tableModel->GetSelectedItemDesc();
    QAction *chosen = menu.exec(m_ui->WorkConfigTable->viewport()->mapToGlobal(pos));
    if (!chosen || !TableSelectionStill(item))
        return;
    if (chosen == activate)
        OnSetCurrentCfg();
    else if (chosen == rename)
        RenameItem(item, name, desc);
    else if (chosen == describe)
        DescribeItem(item, desc);
}

