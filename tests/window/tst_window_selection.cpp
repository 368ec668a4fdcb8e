// What the window's commands act on once rows have left the views: a delete
// or a refreshed tree leaves nothing highlighted and nothing selected; the
// users page's panel shows the highlighted account or nothing, and the page
// shown at a log-in holds its list; the one-field dialogs start in their
// field at every opening. The real window, typed at and clicked as a user
// does, against the test admin server on 127.0.16.x.
#include "mainwindow.h"
#include "mireltestserver.h"
#include "windowbot.h"
#include "windowcases.h"
#include "windowtestmain.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using tarvik_test::MirelTestServer;
using tarvik_test::RecordedRequest;

using namespace windowcases;

namespace {



// Keys go where the dialog's keyboard focus is, as a user's typing does.
void TypeAtFocus(QDialog *d, const QString &text)
{
    QTest::keyClicks(d->focusWidget(), text);
}

QString FocusName(QDialog *d)
{
    return d->focusWidget() ? d->focusWidget()->objectName() : QString();
}

// One node of the navigator tree text as the test server writes it: type
// letter, id, then name, description and GUID text in upper-case hex.
QString TreeNode(char letter, quint32 id, const QString &name, const QString &desc, const QString &guid,
                 const QString &children)
{
    auto hex = [](const QString &text) { return QString::fromLatin1(text.toUtf8().toHex().toUpper()); };
    QString guidText = guid;
#if defined(_WIN32)
    // The Windows program reads the tree's GUID texts without braces (the
    // test server writes them so for it too).
    guidText.remove('{').remove('}');
#endif
    return QString("(|%1 [%2][%3][%4][%5]|%6)")
        .arg(QChar(letter))
        .arg(id, 10)
        .arg(hex(name), hex(desc), hex(guidText), children);
}

// The navigator tree of the default scenario, as another administrator's
// change would leave it: without the objects (and what lies below them)
// whose names are given.
QString DefaultTreeWithout(const QStringList &gone)
{
    QFile file(MirelTestServer::scenarioPath("default"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    auto configs = [&gone](const QJsonArray &list) {
        QString out;
        for (const QJsonValue &v : list) {
            const QJsonObject c = v.toObject();
            if (gone.contains(c["name"].toString()))
                continue;
            const quint32 id = quint32(c["id"].toInt()) | (c["active"].toBool() ? 0x10000u : 0u);
            out += TreeNode('r', id, c["name"].toString(), c["description"].toString(), c["guid"].toString(), {});
        }
        return out;
    };
    const QJsonObject work = scenario["working_set"].toObject();
    const QString workSet = TreeNode('e', 0, work["name"].toString(), work["description"].toString(),
                                     work["guid"].toString(), configs(work["configs"].toArray()));
    QString projects = TreeNode('w', 0, work.value("project_name").toString(U("Рабочий набор")), QString(),
                                work["project_guid"].toString(), workSet);
    for (const QJsonValue &pv : scenario["projects"].toArray()) {
        const QJsonObject p = pv.toObject();
        if (gone.contains(p["name"].toString()))
            continue;
        QString sets;
        for (const QJsonValue &sv : p["sets"].toArray()) {
            const QJsonObject s = sv.toObject();
            if (!gone.contains(s["name"].toString()))
                sets += TreeNode('e', quint32(s["id"].toInt()), s["name"].toString(), s["description"].toString(),
                                 s["guid"].toString(), configs(s["configs"].toArray()));
        }
        projects += TreeNode('w', quint32(p["id"].toInt()), p["name"].toString(), p["description"].toString(),
                             p["guid"].toString(), sets);
    }
    return TreeNode('q', 0, scenario["server_name"].toString(), QString(), QString(), projects);
}

// The default scenario, whose reply to the next new project brings the
// tree without the objects named.
QByteArray ChangedTreeAtNewProject(const QStringList &gone)
{
    const QJsonObject fault{{"group", 0}, {"command", 1}, {"times", 1}, {"tree_text", DefaultTreeWithout(gone)}};
    const QJsonObject scenario{{"base", "default.json"}, {"faults", QJsonArray{fault}}};
    return QJsonDocument(scenario).toJson();
}

} // namespace

class WindowSelectionTest : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void removalLeavesNothingSelected_data();
    void removalLeavesNothingSelected();
    void removalElsewhereKeepsTheHighlight();
    void usersPanelShowsTheHighlightedAccount();
    void usersPageShownAtLogInHoldsItsList_data();
    void usersPageShownAtLogInHoldsItsList();
    void oneFieldDialogStartsInItsField_data();
    void oneFieldDialogStartsInItsField();

private:
    bool ClickTable(const QString &name);
    void ClickUserRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

void WindowSelectionTest::init()
{
    Open();
}

void WindowSelectionTest::cleanup()
{
    Close();
}

bool WindowSelectionTest::ClickTable(const QString &name)
{
    const QModelIndex i = FindByName(Table()->model(), name);
    if (!i.isValid())
        return false;
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, Table()->visualRect(i).center());
    return Table()->selectionModel()->isSelected(i);
}

void WindowSelectionTest::ClickUserRow(int row, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex i = Users()->model()->index(row, 0);
    QTest::mouseClick(Users()->viewport(), Qt::LeftButton, modifiers, Users()->visualRect(i).center());
}

// ---------------------------------------------------------------------------

void WindowSelectionTest::removalLeavesNothingSelected_data()
{
    // view: where the object is highlighted. gone: the objects a refreshed
    // tree no longer holds (another administrator's change); empty: the
    // highlighted object is deleted with "Да".
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("project deleted") << "127.0.16.2" << "tree" << U("Станция Юг") << QStringList();
    QTest::newRow("set deleted") << "127.0.16.3" << "tree" << U("Ночной режим") << QStringList();
    QTest::newRow("configuration deleted") << "127.0.16.4" << "tree" << U("Резервная") << QStringList();
    QTest::newRow("working configuration deleted") << "127.0.16.5" << "table" << U("Рабочая 2") << QStringList();
    QTest::newRow("configuration gone from the tree")
        << "127.0.16.6" << "tree" << U("Резервная") << QStringList{U("Резервная")};
    QTest::newRow("set gone with the highlighted configuration")
        << "127.0.16.7" << "tree" << U("Ночь") << QStringList{U("Ночной режим")};
    QTest::newRow("working configuration gone from the tree")
        << "127.0.16.8" << "table" << U("Рабочая 2") << QStringList{U("Рабочая 2")};
}

// The view's own answer to a removed current row (its neighbour becomes
// current and highlighted) is no choice of the user's: afterwards every
// command says that nothing is selected and sends nothing, and a copy
// started on the removed object is gone with it.
void WindowSelectionTest::removalLeavesNothingSelected()
{
    QFETCH(QString, address);
    QFETCH(QString, view);
    QFETCH(QString, picked);
    QFETCH(QStringList, gone);
    const bool inTree = view == "tree";

    MirelTestServer server(address);
    if (!gone.isEmpty())
        server.setScenarioJson(ChangedTreeAtNewProject(gone));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address);
    AnswerLogin("admin", "Admin123!");
    bool yes = true;
    m_bot->On("MessageBoxForm", [&yes](QDialog *d) {
        const bool question = d->findChild<QLabel *>("FirstString")->text().startsWith(U("Вы действительно"));
        WindowBot::Click(d, question && yes ? "okButton" : "cancelButton");
    });
    // A command that still found something selected opens its dialog: it is
    // cancelled, and the refusal the case waits for does not come.
    for (const char *dialog : {"ExerciseActionForm", "QFileDialog", "IPListForm"})
        m_bot->On(dialog, [](QDialog *d) { d->reject(); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    if (inTree) {
        QVERIFY(ClickTree(picked));
        Button("RCopy")->click();
    } else {
        QVERIFY(ClickTable(picked));
    }
    if (gone.isEmpty()) {
        Button(inTree ? "RDelete" : "WSDelete")->click();
    } else {
        m_bot->On("ExerciseActionForm", [](QDialog *d) {
            WindowBot::Type(d, "ExerciseName", U("Новый проект"));
            WindowBot::Click(d, "okButton");
        }, 1);
        Button("RAddFolder")->click();
    }
    QAbstractItemModel *model = inTree ? Tree()->model() : Table()->model();
    QTRY_VERIFY_WITH_TIMEOUT(!FindByName(model, picked).isValid() && Button("RAddFolder")->isEnabled(), kWait);
    yes = false;
    m_bot->On("ExerciseActionForm", [](QDialog *d) { d->reject(); });

    QVERIFY(Tree()->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(Table()->selectionModel()->selectedIndexes().isEmpty());
    const int before = Commands(server);
    const QString missing = EveryCommandAsksForItsObject(m_window.get(), *m_bot);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // A paste onto a set the user picks now has nothing to copy.
    QVERIFY(ClickTree(U("Базовый набор")));
    const int boxes = m_bot->Messages().size();
    Button("RPaste")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().size(), boxes + 1, kWait);
    QCOMPARE(m_bot->Messages().last(), U("Необходимо выбрать объект, копию которого вы ходите сделать."));
    QCOMPARE(Commands(server), before);
}

// Rows that leave elsewhere take nothing along: the objects highlighted in
// both views stay highlighted, and the commands act on them.
void WindowSelectionTest::removalElsewhereKeepsTheHighlight()
{
    MirelTestServer server("127.0.16.9");
    server.setScenarioJson(ChangedTreeAtNewProject({U("Резервная"), U("Рабочая 2")}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(server.host());
    AnswerLogin("admin", "Admin123!");
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QVERIFY(ClickTree(U("Ночь")));
    QVERIFY(ClickTable(U("Рабочая 1")));
    m_bot->On("ExerciseActionForm", [](QDialog *d) {
        WindowBot::Type(d, "ExerciseName", U("Новый проект"));
        WindowBot::Click(d, "okButton");
    }, 1);
    Button("RAddFolder")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!FindByName(Tree()->model(), U("Резервная")).isValid() &&
                                 Table()->model()->rowCount() == 1 && Button("RAddFolder")->isEnabled(), kWait);

    QStringList presets;
    m_bot->On("ExerciseActionForm", [&presets](QDialog *d) {
        presets << d->findChild<QLineEdit *>("ExerciseName")->text();
        d->reject();
    });
    Button("RMove")->click();
    Button("WSCopy")->click();
    QCOMPARE(presets, QStringList({U("Ночь"), U("Рабочая 1(копия)")}));
}

// The panel beside the users table shows the account the table highlights,
// or no account when nothing is highlighted; after a delete the row above
// is highlighted and shown.
void WindowSelectionTest::usersPanelShowsTheHighlightedAccount()
{
    MirelTestServer server("127.0.16.20");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(server.host());
    AnswerLogin("admin", "Admin123!");
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });  // "Да"
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    Button("PanelSwitch")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Users()->model()->rowCount() == 4 && Button("DeleteUser")->isEnabled(), kWait);

    const char *texts[] = {"UserNameEdit", "UserDescriptionEdit", "AuthLoginEdit"};
    const char *roles[] = {"AdminButton", "SEngineerButton", "EngineerButton", "WatcherButton"};
    auto shown = [&] {
        QStringList out;
        for (const char *t : texts)
            out << W<QLineEdit>(t)->text();
        for (const char *r : roles)
            out << (Button(r)->isChecked() ? r : "");
        return out;
    };
    const QStringList none{"", "", "", "", "", "", ""};
    const QStringList shift{U("Старший инженер смены"), "", "shift", "", "SEngineerButton", "", ""};
    const QStringList watcher{U("Наблюдатель"), U("Без прав администратора"), "watcher", "", "", "", "WatcherButton"};

    ClickUserRow(1);
    QCOMPARE(shown(), shift);
    ClickUserRow(1, Qt::ControlModifier);
    QVERIFY(Users()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(shown(), none);
    ClickUserRow(2);
    QCOMPARE(shown(), watcher);

    Button("DeleteUser")->click();
    QVERIFY(server.waitForRequests(5, 4, 1, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(Users()->model()->rowCount() == 3 && Button("DeleteUser")->isEnabled(), kWait);
    QCOMPARE(Users()->selectionModel()->selectedRows().value(0).row(), 1);
    QCOMPARE(shown(), shift);
}

void WindowSelectionTest::usersPageShownAtLogInHoldsItsList_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("may edit") << "admin" << "Admin123!" << "127.0.16.30" << "127.0.16.31";
    QTest::newRow("view only") << "shift" << "Shift1234" << "127.0.16.32" << "127.0.16.33";
}

// The connection is lost while the users page is shown; the log-in on the
// other server fills that page, as switching to it does.
void WindowSelectionTest::usersPageShownAtLogInHoldsItsList()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const bool mayEdit = user == "admin";
    MirelTestServer one(first), two(second);
    QVERIFY2(one.start(), qPrintable(one.errorString()));
    QVERIFY2(two.start(), qPrintable(two.errorString()));
    WriteIni(first, second);
    AnswerLogin(user, password, 2);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    Button("PanelSwitch")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Users()->model()->rowCount() == 4 && Button("AddUser")->isEnabled() == mayEdit, kWait);

    one.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!Button("PanelSwitch")->isEnabled() && Users()->model()->rowCount() == 0, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(two.requests(5, 0).size() == 1 && LoggedIn(), kWait);
    QCOMPARE(W<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Users()->model()->rowCount(), 4, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Button("AddUser")->isEnabled(), mayEdit, kWait);
    QVERIFY(Users()->isEnabled());
    QCOMPARE(Button("EditUser")->isEnabled(), mayEdit);
    // The zip commands stay off on this page.
    QVERIFY(!Button("SaveButton")->isEnabled() && !Button("LoadButton")->isEnabled());
}

void WindowSelectionTest::oneFieldDialogStartsInItsField_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("field");
    QTest::newRow("rename") << "127.0.16.40" << U("Переименовать") << 31 << "name";
    QTest::newRow("describe") << "127.0.16.41" << U("Изменить описание") << 27 << "text";
}

// Every opening starts in the text field with the text selected, so that
// what the user types replaces it. The first opening is closed with a click
// on "ОК", which takes the focus: were the second to start there, the typed
// blank would press "ОК" and send the old text.
void WindowSelectionTest::oneFieldDialogStartsInItsField()
{
    QFETCH(QString, address);
    QFETCH(QString, entry);
    QFETCH(int, command);
    QFETCH(QString, field);
    MirelTestServer server(address);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address);
    AnswerLogin("admin", "Admin123!");
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    QStringList openings;
    auto open = [&](const std::function<void(QDialog *)> &answer) {
        m_bot->On("OneFieldForm", [&openings, answer](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>("Edit");
            openings << FocusName(d) + (edit->selectedText() == edit->text() ? " selected" : " not selected");
            answer(d);
        }, 1);
        Tree()->expandAll();
        // The second set of the first project, whatever its name became.
        const QModelIndex set = Tree()->model()->index(1, 0, Tree()->model()->index(0, 0));
        ChooseFromNextMenu(entry);
        emit Tree()->customContextMenuRequested(Tree()->visualRect(set).center());
    };

    open([](QDialog *d) {
        TypeAtFocus(d, QString("First"));
        QTest::mouseClick(d->findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    QVERIFY(server.waitForRequests(0, command, 1, kWait));
    QCOMPARE(server.requests(0, command).last().fields.value(field).toString(), QString("First"));
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);

    open([](QDialog *d) {
        TypeAtFocus(d, QString("Second 2"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    QVERIFY(server.waitForRequests(0, command, 2, kWait));
    QCOMPARE(server.requests(0, command).last().fields.value(field).toString(), QString("Second 2"));
    QCOMPARE(openings, QStringList({"Edit selected", "Edit selected"}));
}

TARVIK_WINDOW_TEST_MAIN(WindowSelectionTest)
#include "tst_window_selection.moc"
