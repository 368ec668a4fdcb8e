/*
 * Imports a set or configuration from a zip file into the highlighted repository object, and
 * exports one to a zip file. Both handlers take the same path: Begin judges the selection and
 * fills in the item's details, AskZipFile yields a path, the selection is checked again, and the
 * item's kind picks the request. The details taken in Begin are the ones sent, so they must still
 * match the highlight once the dialogs have closed. One file dialog serves both commands.
 */
#include "zipcommands.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ExerciseActionForm.h"
#include "adminsettings.h"
#include "configurationpage.h"
#include "dialogrunner.h"
#include "errormessages.h"
#include "mainwindow.h"
#include "treemodel.h"
#include "userrules.h"
#include "windowhelpers.h"

ZipCommands::ZipCommands(const PageContext &context, ConfigurationPage &page)
    : WindowPage(context), m_page(page)
{
    connect(m_ui->LoadButton, &QPushButton::clicked, this, &ZipCommands::OnImport);
    connect(m_ui->SaveButton, &QPushButton::clicked, this, &ZipCommands::OnExport);
}

ZipCommands::~ZipCommands()
{
    // The dialog has no parent to delete it; if no command ever opened it, the pointer is null and
    // delete does nothing.
    delete m_fileDialog;
}

void ZipCommands::CloseDialogs()
{
    m_dialogs.CloseByProgram(m_fileDialog);
}


const VerdictTexts kImportVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор или проект, куда вы хотите импортировать конфигурацию или набор."},
     {MV_NOT_PROJECT_OR_SET, "Текущий элемент не является проектом или набором."}},
    "Неизвестная ошибка: "};

bool ZipCommands::Begin(Verdict verdict, const QString &title, const VerdictTexts &texts, MSIDetails &item)
{
    // Must come first: the verdict and the details below both come from the tree model, which
    // would otherwise still hold an earlier selection.
    m_page.ReadViewSelections();
    m_request->ResetTimeOut();
    if (!m_dialogs.Allowed((m_page.Tree().*verdict)(), title, texts))
        return false;
    m_page.Tree().GetSelectedItemFullDetails(item);
    return true;
}

bool ZipCommands::AskZipFile(bool save, const QString &directory, const QString &file, QString &chosen, QString &path)
{
    const QString zipFilter = U("Файл конфигурации (*.zip)");
    if (!m_fileDialog) {
        m_fileDialog = new QFileDialog(nullptr, QString(), QString(), QString());
        m_fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    }
    // Both modes are set on every run because the dialog is reused: after an export, AnyFile would
    // otherwise still apply and let an import accept a name that does not exist.
    m_fileDialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    m_fileDialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    m_fileDialog->setNameFilter(zipFilter);
    // Without a directory, as on import, a reused dialog stays in the folder it last showed.
    if (!directory.isEmpty())
        m_fileDialog->setDirectory(directory);
    m_fileDialog->selectFile(file);
    if (m_dialogs.Run(m_fileDialog) != DialogEnd::Accepted || m_fileDialog->selectedFiles().isEmpty())
        return false;
    chosen = m_fileDialog->selectedFiles().first();
    path = ZipPathWithExtension(chosen, m_fileDialog->selectedNameFilter() == zipFilter);
    return true;
}

void ZipCommands::OnImport()
{
    const QString title = U("Импортирование конфигурации или набора");
    MSIDetails item;
    if (!Begin(&TreeModel::CanImport, title, kImportVerdicts, item))
        return;
    if (!m_page.RunAction(EA_ImportFromZip, QString(), QString()))
        return;
    // Copied before the file dialog runs, so the request carries the texts accepted just now.
    const std::string name = m_page.ActionName();
    const std::string desc = m_page.ActionDesc();

    QString chosen, path;
    if (!AskZipFile(false, QString(), QString(), chosen, path))
        return;
    // The highlight may have moved while the dialogs were open; the import is then dropped without
    // a message.
    if (!m_page.TreeSelectionStill(item))
        return;
    // The dialog checked the chosen name, but path may differ from it by the added extension, so
    // the final path is tested here.
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile())
        return m_dialogs.Refuse(title, U("Файл недоступен для чтения: ") + QDir::toNativeSeparators(path));
    // The length sent counts UTF-8 bytes, not characters: "ж.zip" has 5 characters but 6 bytes.
    const QByteArray bytes = path.toUtf8();
    bool sent = false;
    // A project receives a whole set; otherwise the file goes as a configuration into the set
    // named by setId.
    if (item.kind == MSI_PROJECT)
        sent = m_request->ImportConfigSet(item.projectId, name, desc, Utf8Bytes(bytes), uint32_t(bytes.size()));
    else
        sent = m_request->ImportConfig(item.projectId, item.setId, name, desc, Utf8Bytes(bytes),
                                       uint32_t(bytes.size()));
    if (sent)
        return;
    const SendRefusal why = m_request->ImportRefusal(uint32_t(bytes.size()));
    // An import that broke off the connection is the user's news before the
    // loss takes its course.
    const bool endedConnection =
        why != SendRefusal::NoConnection && m_request->RequestRefusal() == SendRefusal::NoConnection;
    m_window.ReportNotSent(title, RefusalText(why, QDir::toNativeSeparators(path)), endedConnection);
}

const VerdictTexts kExportVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор или конфигурацию, которую вы хотите экспортировать."},
     {MV_NOT_SET_OR_CONFIG, "Текущий элемент не является конфигурацией или набором."}},
    "Неизвестная ошибка: "};

void ZipCommands::OnExport()
{
    const QString title = U("Экспортирование конфигурации или набора");
    MSIDetails item;
    // Export shares its verdict with copying to the working set, so a change to CanCopyToWork
    // changes what can be exported.
    if (!Begin(&TreeModel::CanCopyToWork, title, kExportVerdicts, item))
        return;
    const QString savePath = AdminSettings::ReadSavePath();

    QString chosen, path;
    if (!AskZipFile(true, savePath, m_page.Tree().GetSelectedItemName(), chosen, path))
        return;
    // The dialog asked about the name it was given; the extension added here
    // may name another file that exists.
    if (path != chosen && QFileInfo::exists(path) &&
        !m_dialogs.Confirm(title, U("Файл ") + QDir::toNativeSeparators(path) + U(" уже существует. Заменить его?")))
        return;
    // Checked after the overwrite question too, since that also waits for the user.
    if (!m_page.TreeSelectionStill(item))
        return;
    const QByteArray bytes = path.toUtf8();
    bool sent = false;
    if (item.kind == MSI_CONFIG)
        sent = m_request->ExportConfig(item.projectId, item.setId, item.guid, Utf8Bytes(bytes),
                                       uint32_t(bytes.size()));
    else
        sent = m_request->ExportConfigSet(item.projectId, item.setId, item.guid, Utf8Bytes(bytes),
                                          uint32_t(bytes.size()));
    // A refused export returns here, leaving the remembered folder unchanged.
    if (!sent)
        return m_window.ReportNotSent(title, RefusalText(m_request->ExportRefusal(uint32_t(bytes.size()))), false);
    // Each export lands in its own file, also while another is on its way;
    // the next one starts where this one went.
    AdminSettings::WriteSavePath(QFileInfo(path).absolutePath());
}

