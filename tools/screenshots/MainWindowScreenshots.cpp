// The main window on each page with a populated repository and user list,
// filled the way the bridge fills it (a navigator tree copy and a user list).
#include "ScreenshotRegistry.h"

#include "mainwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>

#include <memory>

namespace {

// Builds a main window filled with fixed sample data and registers two pictures of it, one per
// page. The registered lambdas call Populated, which feeds the tree from Repository and the
// records from Users through the window's own handlers, then picks a page and a row. Nothing is
// built until the screenshot program calls a lambda. The window must receive its data before rows
// are expanded or selected.
NavigatorNodeCopy Node(uint32_t type, uint32_t id, const char *name, const char *desc, const char *guid)
{
    NavigatorNodeCopy n;
    n.type = type;
    n.id = id;
    n.description = name;
    n.descriptionEx = desc;
    n.guidText = guid;
    return n;
}

// Builds the tree bottom-up: push_back stores a copy, so a node needs all its children before it
// is pushed into its parent. Later changes to the local variable would not reach the tree.
NavigatorNodeCopy Repository()
{
    using N = NavigatorNodeCopy;
    N root = Node(N::kRoot, 0, "", "", "");
    N work = Node(N::kProject, 0, "", "", "{10000000-0000-4000-8000-000000000000}");
    N workSet = Node(N::kSet, 0, "Рабочий набор", "", "{20000000-0000-4000-8000-000000000000}");
    // 0x10005 is 0x10000 plus 5, and the low part matches the end of the guid. Exactly one
    // configuration in each set carries the 0x10000 bit; keep that when adding entries.
    workSet.children.push_back(Node(N::kConfig, 0x10005, "Рабочая 1", "Работает сейчас",
                                    "{30000000-0000-4000-8000-000000000005}"));
    workSet.children.push_back(Node(N::kConfig, 6, "Рабочая 2", "Ночная смена", "{30000000-0000-4000-8000-000000000006}"));
    workSet.children.push_back(Node(N::kConfig, 7, "Учебная", "Для тренировок", "{30000000-0000-4000-8000-000000000007}"));
    work.children.push_back(workSet);
    root.children.push_back(work);

    N north = Node(N::kProject, 1, "Станция Север", "Основной узел", "{10000000-0000-4000-8000-000000000001}");
    N base = Node(N::kSet, 1, "Базовый набор", "Набор по умолчанию", "{20000000-0000-4000-8000-000000000001}");
    base.children.push_back(Node(N::kConfig, 0x10001, "Основная", "Дневная смена", "{30000000-0000-4000-8000-000000000001}"));
    base.children.push_back(Node(N::kConfig, 2, "Резервная", "На случай отказа", "{30000000-0000-4000-8000-000000000002}"));
    north.children.push_back(base);
    N winter = Node(N::kSet, 2, "Зимний режим", "С декабря по март", "{20000000-0000-4000-8000-000000000002}");
    winter.children.push_back(Node(N::kConfig, 0x10003, "Зима", "", "{30000000-0000-4000-8000-000000000003}"));
    north.children.push_back(winter);
    root.children.push_back(north);

    N south = Node(N::kProject, 2, "Станция Юг", "Резервный узел", "{10000000-0000-4000-8000-000000000002}");
    N southSet = Node(N::kSet, 3, "Набор Юг", "", "{20000000-0000-4000-8000-000000000003}");
    southSet.children.push_back(Node(N::kConfig, 0x10004, "Юг основная", "", "{30000000-0000-4000-8000-000000000004}"));
    south.children.push_back(southSet);
    root.children.push_back(south);
    return root;
}

DataArr Users()
{
    struct U {
        uint32_t id;
        bool blocked;
        const char *login, *name, *desc;
        uint32_t admin, edit, watch;
    };
    // The rows vary the masks on purpose of coverage: 0x1F sets bits 0 to 4, while 5 sets bits 0
    // and 2 only. The last row is the only blocked user.
    const U users[] = {
        {1, false, "admin", "Администратор", "Полные права", 0x1F, 3, 7},
        {2, false, "shift", "Старший инженер смены", "Ведущий инженер", 0x0F, 0, 5},
        {3, false, "engineer", "Инженер", "Дневная смена", 0, 3, 3},
        {4, false, "watcher", "Наблюдатель", "Только просмотр", 0, 1, 1},
        {5, true, "old", "Заблокированный", "Уволен", 0, 1, 1},
    };
    DataArr out;
    for (const U &u : users) {
        // The empty braces zero the record, so any field not assigned below is zero rather than
        // leftover stack data.
        _ACS_USER_DATA_UTF8 r{};
        r.userId = u.id;
        r.blocked = u.blocked ? 1 : 0;
        WriteTextField(r.login, u.login);
        WriteTextField(r.displayName, u.name);
        WriteTextField(r.description, u.desc);
        r.adminMask = u.admin;
        r.editMask = u.edit;
        r.watchMask = u.watch;
        out.push_back(r);
    }
    return out;
}

std::unique_ptr<MainWindow> Populated(int page)
{
    auto window = std::make_unique<MainWindow>();
    MainWindow::AdminNavigator(Repository(), window.get());
    // findChild matches the object name at run time and returns null when nothing matches, so
    // renaming a widget in the form must be repeated here.
    window->findChild<QLabel *>("CurrentUserLabel")->setText(QStringLiteral("Администратор"));
    auto *tree = window->findChild<QTreeView *>("RepositoryTree");
    // Expands only rows already in the model, hence after the tree is filled.
    tree->expandAll();
    const DataArr users = Users();
    window->OnGetAdminUserList(6, uint32_t(users.size()), users);
    window->OnSetEditUserButtonsEnable(true);
    window->findChild<QStackedWidget *>("stackedWidget")->setCurrentIndex(page);
    // Keeps the switch in step with the page: checked for page 1, unchecked for page 0.
    window->findChild<QPushButton *>("PanelSwitch")->setChecked(page == 1);
    window->EnableControls(true);
    if (page == 0) {
        QAbstractItemModel *model = tree->model();
        // Read from the inside out: top row 0, its child row 0, then that child's row 1, the
        // second entry at the third level.
        tree->setCurrentIndex(model->index(1, 0, model->index(0, 0, model->index(0, 0))));
        auto *table = window->findChild<QTableView *>("WorkConfigTable");
        table->selectRow(1);
    } else {
        auto *users = window->findChild<QTableView *>("UsersTable");
        users->selectRow(2);
    }
    return window;
}

// Initialising this constant registers the pictures before main runs. The lambdas delay
// construction because widgets need a live QApplication. release() passes ownership to the
// returned QWidget pointer.
const bool registered = ScreenshotRegistry::Add({
    {"mainwindow_configuration", [] { return std::unique_ptr<QWidget>(Populated(0).release()); }},
    {"mainwindow_users", [] { return std::unique_ptr<QWidget>(Populated(1).release()); }},
});

} // namespace
