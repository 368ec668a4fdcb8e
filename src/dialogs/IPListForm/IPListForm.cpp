/*
 * Runs two address tables with one set of code: a Side bundles a table, its two buttons and its
 * model, and the same helpers serve both lists. Buttons and SetIPLists change a model, the model
 * answers with rowCountChanged, and that signal shows or hides rows and switches the buttons. The
 * getters see none of this until OK has turned both models into list texts.
 */
#include "IPListForm.h"

#include "DialogShell.h"
#include "EditFieldDelegate.h"
#include "IPModel.h"
#include "SimpleDelegate.h"
#include "TitleWidget.h"
#include "ui_IPListForm.h"

#include <QHeaderView>

IPListForm::IPListForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::IPListForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/iplistwindow/resources/serverlist_icon2.svg"));

    m_statesEditDelegate = new EditFieldDelegate(m_ui->IPStatesTable, 0, 0, 0, 0);
    m_soundsEditDelegate = new EditFieldDelegate(m_ui->IPSoundsTable, 0, 0, 0, 0);
    m_statesSimpleDelegate = new SimpleDelegate(m_ui->IPStatesTable);
    m_soundsSimpleDelegate = new SimpleDelegate(m_ui->IPSoundsTable);
    m_statesModel = new IPModel(nullptr);
    m_soundsModel = new IPModel(nullptr);

    SetUpTable(m_ui->IPStatesTable, m_statesModel, m_statesSimpleDelegate, m_statesEditDelegate);
    SetUpTable(m_ui->IPSoundsTable, m_soundsModel, m_soundsSimpleDelegate, m_soundsEditDelegate);
    // Delete stays off until a click on a row has told the model which row to remove.
    m_ui->delStatesButton->setEnabled(false);
    m_ui->delSoundsButton->setEnabled(false);

    // Connected last: the models are still empty and SetUpTable has hidden every row, so view and
    // model agree before the first signal arrives.
    ConnectSide(States());
    ConnectSide(Sounds());
}

IPListForm::~IPListForm()
{
    // The views go with the form's children; detach them from what the form owns first.
    m_ui->IPStatesTable->setModel(nullptr);
    m_ui->IPSoundsTable->setModel(nullptr);
    delete m_statesModel;
    delete m_soundsModel;
    delete m_statesSimpleDelegate;
    delete m_soundsSimpleDelegate;
    // The tables are the parents of these two delegates. Deleting them while the tables still
    // exist takes them off the parents' child lists, so they are not deleted a second time.
    delete m_statesEditDelegate;
    delete m_soundsEditDelegate;
    delete m_ui;
}

void IPListForm::SetUpTable(QTableView* table, IPModel* model, SimpleDelegate* numbers,
                            EditFieldDelegate* addresses)
{
    // The model goes in first, because the header calls below address sections 0 and 1, which
    // exist only once a model with two columns is attached.
    table->setModel(model);
    table->setItemDelegateForColumn(0, numbers);
    table->setItemDelegateForColumn(1, addresses);
    QHeaderView* header = table->horizontalHeader();
    header->setMinimumSectionSize(21);
    header->setMinimumHeight(20);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 22);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->verticalHeader()->setMinimumSectionSize(20);
    table->setEditTriggers(QAbstractItemView::DoubleClicked);
    // The model reports kMaxAddresses rows even when its list is empty, so all of them start
    // hidden and RowCountChanged reveals the used ones.
    for (int row = 0; row < IPModel::kMaxAddresses; ++row)
        table->setRowHidden(row, true);
}

IPListForm::Side IPListForm::States() const
{
    return {m_ui->IPStatesTable, m_ui->addStatesButton, m_ui->delStatesButton, m_statesModel};
}

IPListForm::Side IPListForm::Sounds() const
{
    return {m_ui->IPSoundsTable, m_ui->addSoundsButton, m_ui->delSoundsButton, m_soundsModel};
}

void IPListForm::SetTitle(const QString& text)
{
    m_title->SetTitle(text);
}

void IPListForm::SetIPLists(const QString& states, const QString& sounds)
{
    // AddIP appends, so the old addresses must go first. Clearing also hides the old rows and
    // disables the delete button through rowCountChanged.
    m_statesModel->ClearList();
    m_soundsModel->ClearList();
    LoadList(m_statesModel, states);
    LoadList(m_soundsModel, sounds);
}

void IPListForm::LoadList(IPModel* model, const QString& text)
{
    QStringList parts = text.split(QLatin1Char(';'));
    // Only the empty part after a final ";" is no address; a list whose last
    // address lacks its ";" keeps that address.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    // Parts past the tenth are dropped. qMin takes references, and the cast hands it a temporary,
    // so the class constant needs no separate definition before C++17.
    const int count = qMin(parts.size(), static_cast<int>(IPModel::kMaxAddresses));
    for (int i = 0; i < count; ++i)
        model->AddIP(parts.at(i));
}

QString IPListForm::GetIPStatesList() const
{
    return m_statesText;
}

QString IPListForm::GetIPSoundsList() const
{
    return m_soundsText;
}

// Hides the rows of the old size, then shows those of the new one. Going from 10 to 9 hides rows
// 0..9, shows 0..8 and enables the add button again; going from 9 to 10 disables it.
void IPListForm::RowCountChanged(const Side& side, int oldCount, int newCount)
{
    for (int row = 0; row < oldCount; ++row)
        side.table->setRowHidden(row, true);
    if (newCount > 0) {
        for (int row = 0; row < newCount; ++row)
            side.table->setRowHidden(row, false);
        side.addButton->setEnabled(newCount <= IPModel::kMaxAddresses - 1);
    } else {
        side.addButton->setEnabled(true);
        side.delButton->setEnabled(false);
    }
}

void IPListForm::ConnectSide(const Side& side)
{
    // The lambdas copy the Side, which holds only pointers, so the temporary passed to ConnectSide
    // may end before they run.
    connect(side.table, &QTableView::clicked, this, [side](const QModelIndex& index) {
        side.model->SelectIP(index.row());
        side.delButton->setEnabled(true);
    });
    connect(side.model, &IPModel::rowCountChanged, this,
            [side](int oldCount, int newCount) { RowCountChanged(side, oldCount, newCount); });
    connect(side.addButton, &QPushButton::clicked, this, [side] {
        side.model->AddIP(QString());
        // AddIP has already reported the new size; this report carries equal counts, such as 3 and
        // 3, and leads to the same rows and button states.
        side.model->UpdateModel();
    });
    connect(side.delButton, &QPushButton::clicked, this, [side] {
        side.model->DeleteIP();
        side.model->UpdateModel();
    });
}

bool IPListForm::CollectList(const Side& side, QString* text)
{
    text->clear();
    const int count = side.model->GetQntOfList();
    for (int row = 0; row < count; ++row) {
        const QString address = side.model->index(row, 1).data(Qt::EditRole).toString();
        if (address.isEmpty()) {
            DialogShell::ShowToolTipAt(side.table, QPoint(0, 10),
                                       QStringLiteral("Необходимо ввести IP-адрес или удалить пустую строку"));
            return false;
        }
        *text += address + QLatin1Char(';');
    }
    side.table->clearSelection();
    if (count == 0)
        *text = QStringLiteral(";");
    return true;
}

void IPListForm::on_okButton_clicked()
{
    // Built aside so that a refused OK leaves the last accepted texts as they were.
    QString states;
    QString sounds;
    // The states list is checked first, and a blank row there stops the check, so at most one tool
    // tip appears per click.
    if (!CollectList(States(), &states) || !CollectList(Sounds(), &sounds))
        return;
    m_statesText = states;
    m_soundsText = sounds;
    accept();
}

void IPListForm::on_cancelButton_clicked()
{
    reject();
}
