// The dialogs and row painters in their typical states.

#include "ScreenshotRegistry.h"

#include "AboutForm.h"
#include "ConnectForm.h"
#include "ConnectionProcessForm.h"
#include "ExerciseActionForm.h"
#include "IPListForm.h"
#include "LoginForm.h"
#include "MessageBoxForm.h"
#include "OneFieldForm.h"
#include "TableDelegate.h"
#include "TreeDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Builds dialogs and sample views filled with fixed texts and registers each under a screenshot
// name. An entry pairs the name with a factory that returns a new parentless widget, owned by the
// caller; some add a second function that takes the widget and puts the mouse over a row. Entries
// that depend on stored settings share one INI file in the current directory, so they write or
// clear it just before building the form, and those that write it clear it again afterwards. The
// dialogs are made without a window frame through this constant.
const Qt::WindowFlags kFrameless = Qt::FramelessWindowHint;

// The style and the icon are set independently, so a caller has to choose a fitting pair: the
// question below uses style 0 with the warning flag, the error uses style 1 without it.
std::unique_ptr<QWidget> Message(int style, bool warning, const QString& title, const QString& text)
{
    auto box = std::make_unique<MessageBoxForm>(nullptr, kFrameless);
    box->SetTitle(title);
    box->SetMessage(text);
    box->SetWindowStyle(style);
    box->SetIcon(warning);
    // The pointer converts to the base type and hands ownership to the caller. The box has no
    // parent, so nothing else would delete it.
    return box;
}

// The action is fixed in the constructor, while name and description are filled in afterwards and
// may be empty, as in the import entry.
std::unique_ptr<QWidget> Action(ExerciseActions action, const QString& name, const QString& desc)
{
    auto form = std::make_unique<ExerciseActionForm>(action, nullptr, kFrameless);
    form->SetName(name);
    form->SetDesc(desc);
    return form;
}

// One form serves several commands; the title, the label and the text alone make it a rename or a
// change of description.
std::unique_ptr<QWidget> OneField(const QString& title, const QString& label, const QString& text)
{
    auto form = std::make_unique<OneFieldForm>(nullptr, kFrameless);
    form->SetTitle(title);
    form->SetLabelText(label);
    form->SetEditText(text);
    return form;
}

// The name is relative, so the file lands in the current directory. The local QSettings object
// writes out its values at the latest when it is destroyed, at the end of this function.
void WriteServerSettings()
{
    QSettings settings(QStringLiteral("tarvikadmin.ini"), QSettings::IniFormat);
    // Has to come before the values are set. Without a codec, QSettings writes the Cyrillic names
    // as escape sequences instead of UTF-8 text.
    settings.setIniCodec("UTF-8");
    settings.setValue(QStringLiteral("admin_serverName1"), QStringLiteral("Основной"));
    settings.setValue(QStringLiteral("admin_serverIp1"), QStringLiteral("192.168.10.1"));
    settings.setValue(QStringLiteral("admin_serverName2"), QStringLiteral("Резервный"));
    settings.setValue(QStringLiteral("admin_serverIp2"), QStringLiteral("192.168.10.2"));
    settings.setValue(QStringLiteral("admin_timeout"), 300);
    settings.setValue(QStringLiteral("admin_user"), QStringLiteral("Администратор"));
}

void ClearSettings()
{
    QSettings settings(QStringLiteral("tarvikadmin.ini"), QSettings::IniFormat);
    // Removes the keys, so a form built next finds no stored values, whatever an earlier entry or
    // run left there.
    settings.clear();
}

QString Addresses(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("10.0.%1.%2;").arg(i / 4).arg(i * 7);
    return text;
}

// A table and a tree painted by the row painters, as the main window shows
// them (row 1 selected, row 2 under the cursor).
class PainterSample : public QWidget
{
public:
    PainterSample(TableType type)
    {
        resize(440, 250);
        setStyleSheet(QStringLiteral("background-color: rgb(160, 185, 225);"));
        auto* layout = new QVBoxLayout(this);
        auto* model = new QStandardItemModel(4, 2, this);
        model->setHorizontalHeaderLabels(type == TT_Users ? QStringList{"Учетная запись", "Описание"}
                                                          : QStringList{"Название", "Описание"});
        // Both arrays are indexed by the row number, so each needs at least as many entries as the
        // loop has rows.
        const char* names[] = {"Основная", "Резерв", "Учебная", "Ночная"};
        const char* users[] = {"admin", "petrov", "ivanova", "guest"};
        for (int row = 0; row < 4; ++row) {
            auto* first = new QStandardItem(QString::fromUtf8(type == TT_Users ? users[row] : names[row]));
            // The decoration role carries a plain bool here, not an icon. It is true for one row:
            // the last one, "guest", for users and the first one for the other types.
            first->setData(type == TT_Users ? row == 3 : row == 0, Qt::DecorationRole);
            // Disabling the last row of the working set puts enabled and disabled rows into one
            // picture; the users table keeps all four enabled.
            if (row == 3 && type == TT_WorkingSet)
                first->setEnabled(false);
            model->setItem(row, 0, first);
            model->setItem(row, 1, new QStandardItem(QStringLiteral("Строка %1").arg(row + 1)));
        }
        auto* table = new QTableView(this);
        // The model comes before the column width and the selection, because a view without a
        // model has no columns to size and no rows to select.
        table->setModel(model);
        // A view does not take ownership of its delegate, so the table is also passed as the
        // parent that deletes it.
        table->setItemDelegate(new TableDelegate(type, table));
        table->setShowGrid(false);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(20);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setColumnWidth(0, 200);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Rows count from zero, so this is the second one. The third stays unselected for
        // HoverThirdRow, which lets the picture show both states apart.
        table->selectRow(1);
        layout->addWidget(table);
        setFont(QFont(QStringLiteral("Ubuntu"), 9));
    }
};

class TreeSample : public QWidget
{
public:
    TreeSample()
    {
        resize(440, 220);
        auto* layout = new QVBoxLayout(this);
        auto* model = new QStandardItemModel(this);
        model->setHorizontalHeaderLabels({"Название", "Описание"});
        // Stores a number in the decoration role to tell the kinds of node apart: 0 for the
        // projects, 1 for the set, 2 for the active configuration and 3 for the other two.
        auto node = [](const QString& text, int kind) {
            auto* item = new QStandardItem(text);
            item->setData(kind, Qt::DecorationRole);
            return item;
        };
        QStandardItem* project = node(QStringLiteral("Проект А"), 0);
        QStandardItem* set = node(QStringLiteral("Набор 1"), 1);
        // A row is passed as a list with one item per column, and the parent item takes ownership
        // of them. The set goes under the project and the project under the model, so the model
        // ends up owning the whole tree.
        set->appendRow({node(QStringLiteral("Активная"), 2), new QStandardItem(QStringLiteral("работает"))});
        set->appendRow({node(QStringLiteral("Запасная"), 3), new QStandardItem(QStringLiteral("резерв"))});
        set->appendRow({node(QStringLiteral("Старая"), 3), new QStandardItem(QStringLiteral("архив"))});
        project->appendRow({set, new QStandardItem(QStringLiteral("основной"))});
        model->appendRow({project, new QStandardItem(QStringLiteral("станция"))});
        // The blank second item gives this row a real description cell with no text, next to a
        // project that has no children.
        model->appendRow({node(QStringLiteral("Проект Б"), 0), new QStandardItem()});
        auto* tree = new QTreeView(this);
        tree->setModel(model);
        tree->setIndentation(20);
        tree->setItemDelegate(new TreeDelegate(nullptr));
        tree->setColumnWidth(0, 275);
        tree->setStyleSheet(QStringLiteral("QTreeView { background-color: rgb(160, 185, 225); }"));
        // Expands the nodes present at this moment, so it has to follow the filling of the model
        // and setModel.
        tree->expandAll();
        // Read from the inside out: row 0 at the top is the first project, row 0 below it is the
        // set, and row 1 of the set is the second configuration, which becomes the current one.
        tree->setCurrentIndex(model->index(1, 0, model->index(0, 0, model->index(0, 0))));
        layout->addWidget(tree);
    }
};

// Rests the mouse over the third row of a table of the widget (the first one
// when no name is given).
void HoverThirdRow(QWidget* widget, const QString& tableName = QString())
{
    // An empty name matches the first table found. The result is used unchecked, so the widget
    // must contain such a table, with a model of at least three rows and two columns.
    auto* table = widget->findChild<QTableView*>(tableName);
    // visualRect answers in viewport coordinates, which is why the event below goes to the
    // viewport and not to the table itself.
    const QPoint at = table->visualRect(table->model()->index(2, 1)).center();
    QMouseEvent move(QEvent::MouseMove, at, table->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the hover is in
    // place when this function ends.
    QApplication::sendEvent(table->viewport(), &move);
}

// Qt's file dialog as the zip commands set it up, over a folder with two
// exports; its own texts come from Qt's translations.
std::unique_ptr<QWidget> ZipFileDialog(bool save)
{
    // Succeeds also when the folder is already there, and opening the files for writing truncates
    // them, so repeated calls leave the same two exports.
    QDir().mkpath(QStringLiteral("zip"));
    for (const char* name : {"zip/Основная.zip", "zip/Зимний режим.zip"}) {
        QFile file(QString::fromUtf8(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("PK");
    }
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), QStringLiteral("zip"), QString());
    // A native dialog is drawn by the system and not by this widget, so Qt's own has to be used.
    // The option is set before the other properties, as they apply to the dialog in use.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must allow a name that does not exist yet, while opening accepts existing files
    // alone.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Файл конфигурации (*.zip)"));
    dialog->selectFile(save ? QStringLiteral("Основная.zip") : QString());
    return dialog;
}

// The initialiser runs before main, when no QApplication exists and no widget may be built. That
// is why the entries hold functions to be called later and not finished widgets.
const bool registered = ScreenshotRegistry::Add({
    {"messagebox_error", [] { return Message(1, false, "Ошибка", "Сервер отказал в выполнении запроса: недостаточно прав."); }},
    {"messagebox_question", [] { return Message(0, true, "Удаление", "Удалить конфигурацию «Основная» из рабочего набора?"); }},
    {"messagebox_settings", [] { return Message(2, false, "Соединение", "Не удалось соединиться ни с одним сервером."); }},
    {"messagebox_save", [] { return Message(3, true, "Пользователь", "Сохранить изменения данных пользователя?"); }},
    {"connect_no_ini", [] {
         ClearSettings();
         auto form = std::make_unique<ConnectForm>(nullptr, kFrameless);
         form->SetMode(0);
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"connect_filled", [] {
         // The file has to be filled before the form is made and is cleared only after SetMode, so
         // the form can read it in either step.
         WriteServerSettings();
         auto form = std::make_unique<ConnectForm>(nullptr, kFrameless);
         form->SetMode(1);
         ClearSettings();
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"connection_progress", [] {
         auto form = std::make_unique<ConnectionProcessForm>(nullptr, kFrameless);
         form->SetTitle(QStringLiteral("Устанавливается соединение с сервером"));
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"login_empty", [] {
         ClearSettings();
         return std::unique_ptr<QWidget>(std::make_unique<LoginForm>(nullptr, kFrameless));
     }},
    {"login_filled", [] {
         WriteServerSettings();
         auto form = std::make_unique<LoginForm>(nullptr, kFrameless);
         // The stored settings hold a user name but no password, so the field is filled by hand.
         form->SetPassword(QStringLiteral("secret-password"));
         ClearSettings();
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"onefield_rename", [] { return OneField("Переименовать", "Название", "Конфигурация 7"); }},
    {"onefield_description", [] { return OneField("Изменить описание", "Описание", "Учебный класс, 2 этаж"); }},
    {"about", [] {
         auto form = std::make_unique<AboutForm>(nullptr, kFrameless);
         form->SetName(QStringLiteral("Tarvik-Админ_20210122.5"));
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"action_add_project", [] { return Action(EA_AddProject, "Новый проект", "Станция 1"); }},
    {"action_copy_to_repository", [] { return Action(EA_CopyWorkToRep, "Основная (копия)", "из рабочего набора"); }},
    {"action_rename", [] { return Action(EA_RenameConfig, "Основная", ""); }},
    {"action_import", [] { return Action(EA_ImportFromZip, "", ""); }},
    {"iplist_empty", [] {
         auto form = std::make_unique<IPListForm>(nullptr, kFrameless);
         form->SetTitle(QStringLiteral("Список серверов для отсылки звука и состояний"));
         // Two spellings of an empty list, no text at all and a lone separator; by the entry's
         // name neither should produce an address.
         form->SetIPLists(QString(), QStringLiteral(";"));
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"iplist_two_and_ten", [] {
         auto form = std::make_unique<IPListForm>(nullptr, kFrameless);
         form->SetTitle(QStringLiteral("Список серверов для отсылки звука и состояний"));
         form->SetIPLists(QStringLiteral("192.168.1.10;192.168.1.11;"), Addresses(10));
         // Looked up by object name and used unchecked, so renaming the table in the form breaks
         // this entry. The selection is in one table, and the hover function that follows works on
         // the other.
         form->findChild<QTableView*>(QStringLiteral("IPStatesTable"))->selectRow(1);
         return std::unique_ptr<QWidget>(std::move(form));
     },
     [](QWidget* form) { HoverThirdRow(form, QStringLiteral("IPSoundsTable")); }},
    {"painters_working_set", [] { return std::unique_ptr<QWidget>(std::make_unique<PainterSample>(TT_WorkingSet)); },
     [](QWidget* w) { HoverThirdRow(w); }},
    {"painters_users", [] { return std::unique_ptr<QWidget>(std::make_unique<PainterSample>(TT_Users)); },
     [](QWidget* w) { HoverThirdRow(w); }},
    {"painters_tree", [] { return std::unique_ptr<QWidget>(std::make_unique<TreeSample>()); }},
    {"zip_import_file_dialog", [] { return ZipFileDialog(false); }},
    {"zip_export_file_dialog", [] { return ZipFileDialog(true); }},
});

} // namespace
