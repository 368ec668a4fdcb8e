#pragma once

// What the window tests share: the fixture (the window in a fresh working
// directory, with a bot for its dialogs), texts, the search of a view's model
// by name, the count of the commands a test server received, and the check
// that every command which needs a highlighted object asks for it.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "mainwindow.h"
#include "mireltestserver.h"
#include "windowbot.h"

namespace windowcases {

constexpr int kWait = 10000;

inline QString U(const char *s)
{
    return QString::fromUtf8(s);
}

inline QModelIndex FindByName(const QAbstractItemModel *m, const QString &name,
                              const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (i.data(Qt::DisplayRole).toString() == name)
            return i;
        const QModelIndex below = FindByName(m, name, i);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Requests other than the keep-alive, which every dialog button sends.
inline int Commands(const tarvik_test::MirelTestServer &server)
{
    int n = 0;
    for (const tarvik_test::RecordedRequest &r : server.requests())
        n += !(r.group == 3 && r.command == 4);
    return n;
}

// Clicks each command of the configuration page that needs a highlighted
// object, with nothing highlighted: each must name what is missing (the bot
// closes the boxes). Gives what went wrong, or nothing.
inline QString EveryCommandAsksForItsObject(QWidget *window, const WindowBot &bot)
{
    const struct {
        const char *button;
        const char *text;
    } cases[] = {
        {"RSetCurrent", "Необходимо выбрать конфигурацию, которую вы хотите назначить активной."},
        {"SaveButton", "Необходимо выбрать набор или конфигурацию, которую вы хотите экспортировать."},
        {"RMove", "Необходимо выбрать конфигурацию, которую вы хотите перенести в рабочий набор."},
        {"RAddSet", "Необходимо выбрать папку, в которую вы хотите добавить набор."},
        {"RDelete", "Необходимо выбрать элемент дерева для удаления."},
        {"LoadButton", "Необходимо выбрать набор или проект, куда вы хотите импортировать конфигурацию или набор."},
        {"RSettings", "Необходимо выбрать набор, для которого необходимо задать адреса."},
        {"RPaste", "Необходимо выбрать объект, куда вы хотите скопировать."},
        {"WSSetCurrent", "Необходимо выбрать конфигурацию, которую вы хотите назначить активной."},
        {"WSDelete", "Необходимо выбрать конфигурацию для удаления."},
        {"WSCopy", "Необходимо выбрать конфигурацию, копию которой вы хотите сделать."},
        {"WSMove", "Необходимо выбрать конфигурацию, которую вы хотите перенести в репозиторий."},
    };
    for (const auto &c : cases) {
        auto *button = window->findChild<QPushButton *>(c.button);
        if (!button || !button->isEnabled())
            return QString("%1 is not there to click").arg(c.button);
        const int boxes = bot.Messages().size();
        button->click();
        if (!QTest::qWaitFor([&] { return bot.Messages().size() == boxes + 1; }, kWait))
            return QString("%1 showed no message").arg(c.button);
        if (bot.Messages().last() != U(c.text))
            return QString("%1 said \"%2\"").arg(c.button, bot.Messages().last());
    }
    return QString();
}

// The fixture of a window test case: each case runs in its own temporary
// working directory (where the window keeps its settings file), with a new
// bot; the window is made by Start. The test's init() calls Open and its
// cleanup() Close.
class WindowFixture {
protected:
    void Open()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_bot = std::make_unique<WindowBot>();
    }
    void Close()
    {
        m_window.reset();
        m_bot.reset();
        // A case that ended the program leaves the application quitting; a
        // short exec() clears that for the next case.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }
    void WriteIni(const QString &ip1, const QString &ip2 = QString(), unsigned timeout = 120)
    {
        QSettings s("tarvikadmin.ini", QSettings::IniFormat);
        s.setIniCodec("utf-8");
        s.setValue("admin_serverName1", "one");
        s.setValue("admin_serverIp1", ip1);
        s.setValue("admin_serverName2", "two");
        s.setValue("admin_serverIp2", ip2);
        s.setValue("admin_timeout", timeout);
    }
    MainWindow *Start()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->ConnectToMIRELServer();
        return m_window.get();
    }
    // The log-in dialog is answered times times (0: every time).
    void AnswerLogin(const QString &user, const QString &password, int times = 1)
    {
        m_bot->On("LoginForm", [user, password](QDialog *d) {
            WindowBot::Type(d, "UserName", user);
            WindowBot::Type(d, "Password", password);
            WindowBot::Click(d, "okButton");
        }, times);
    }
    bool LoggedIn() const { return Tree()->model()->rowCount() > 0 && Button("RAddFolder")->isEnabled(); }

    // Clicks the repository tree's object called name; true when it is the
    // highlighted one then.
    bool ClickTree(const QString &name)
    {
        Tree()->expandAll();
        const QModelIndex i = FindByName(Tree()->model(), name);
        if (!i.isValid())
            return false;
        Tree()->scrollTo(i);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, Tree()->visualRect(i).center());
        return Tree()->selectionModel()->isSelected(i);
    }

    // Picks the entry of the context menu that the next right click opens.
    void ChooseFromNextMenu(const QString &entry)
    {
        auto *look = new QTimer(m_window.get());
        QObject::connect(look, &QTimer::timeout, look, [look, entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            look->stop();
            look->deleteLater();
            for (QAction *a : menu->actions()) {
                if (a->text() == entry) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        look->start(10);
    }

    template <class T> T *W(const char *name) const { return m_window->findChild<T *>(name); }
    QTreeView *Tree() const { return W<QTreeView>("RepositoryTree"); }
    QTableView *Table() const { return W<QTableView>("WorkConfigTable"); }
    QTableView *Users() const { return W<QTableView>("UsersTable"); }
    QPushButton *Button(const char *name) const { return W<QPushButton>(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowBot> m_bot;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace windowcases
