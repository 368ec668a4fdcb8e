/*
 * Asks for a name and a description, with title and icon taken from a table indexed by the action.
 * SetFlag may be called again to reuse the dialog for another action; it leaves the two fields'
 * texts alone. The caller fills and reads them through the setters and getters, and OK accepts
 * only after the name check passes.
 */
#include "ExerciseActionForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_ExerciseActionForm.h"

#include <QShowEvent>

#include <iterator>

namespace {

const char* const kProperties = ":/exerciseactionwindow/resources/properties_icon.svg";
const char* const kCopy = ":/exerciseactionwindow/resources/copy_exe_40.svg";
const char* const kRename = ":/exerciseactionwindow/resources/rename_exe_40.svg";

// One row per action value. The rows must stay in enum order, and the unused values 10 and 11 need
// their filler rows, or EA_ImportFromZip (12) would pick the wrong one.
struct ActionLook {
    const char* title; // UTF-8
    const char* icon;  // null: keep the current icon
};

// Indexed by ExerciseActions.
const ActionLook kActions[] = {
    {"Добавление проекта", kProperties},
    {"Добавление набора", kProperties},
    {"Добавление конфигурации", kProperties},
    {"Копирование конфигурации", kProperties},
    {"Копирование набора", kProperties},
    {"Копирование проекта", kProperties},
    {"Копирование в рабочий набор", kProperties},
    {"Копирование в репозиторий", kCopy},
    {"Копирование в рабочий набор", kCopy},
    {"Переименование конфигурации", kRename},
    {"Неизвестная операция", nullptr},
    {"Неизвестная операция", nullptr},
    {"Импорт конфигурации или набора", kProperties},
};
// Stands in for values outside the table.
const ActionLook kUnknown = {"Неизвестная операция", nullptr};

} // namespace

ExerciseActionForm::ExerciseActionForm(ExerciseActions action, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::ExerciseActionForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout, QString::fromLatin1(kProperties));
    m_ui->ExerciseName->clear();
    m_ui->ExerciseDesc->clear();
    // Comes after the title bar is installed, because SetFlag writes through m_title.
    SetFlag(action);
}

ExerciseActionForm::~ExerciseActionForm()
{
    delete m_ui;
}

void ExerciseActionForm::SetFlag(ExerciseActions action)
{
    const int value = static_cast<int>(action);
    // The table has 13 rows, so 0 to 12 are looked up, while -1 or 13 falls back to kUnknown
    // instead of reading outside the array.
    const ActionLook& look =
        value >= 0 && value < static_cast<int>(std::size(kActions)) ? kActions[value] : kUnknown;
    m_title->SetTitle(QString::fromUtf8(look.title));
    // Without an icon the previous one stays: going from EA_CopyWorkToRep to value 10 changes the
    // title but keeps the copy picture.
    if (look.icon)
        m_title->SetIcon(QString::fromLatin1(look.icon));
    if (action == EA_RenameConfig)
        m_ui->ExerciseName->setFocus();
}

void ExerciseActionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_ui->ExerciseName->setFocus(Qt::OtherFocusReason);
}

void ExerciseActionForm::SetName(const QString& name)
{
    m_ui->ExerciseName->setText(name);
}

QString ExerciseActionForm::GetName() const
{
    return m_ui->ExerciseName->text();
}

void ExerciseActionForm::SetDesc(const QString& desc)
{
    m_ui->ExerciseDesc->setText(desc);
}

QString ExerciseActionForm::GetDesc() const
{
    return m_ui->ExerciseDesc->text();
}

void ExerciseActionForm::SetRequester(AsyncRequest* requester)
{
    // Only the pointer is kept, so the object must outlive any button press in this dialog.
    m_requester = requester;
}

void ExerciseActionForm::on_okButton_clicked()
{
    // Done before the name check, so an attempt with a refused name counts as activity too.
    DialogShell::ResetServerTimeOut(m_requester);
    if (DialogShell::NameFieldAcceptable(m_ui->ExerciseName))
        accept();
}

void ExerciseActionForm::on_cancelButton_clicked()
{
    DialogShell::ResetServerTimeOut(m_requester);
    reject();
}
