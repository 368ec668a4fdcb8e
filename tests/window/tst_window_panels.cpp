// The window's reused dialogs and panels keep nothing of an earlier use: the
// repository action dialog opened twice in a row, the account panel across a
// change of user. The real window, typed at as a user types, against the test
// admin server on 127.0.9.x.
#include "mainwindow.h"
#include "mireltestserver.h"
#include "windowbot.h"
#include "windowcases.h"
#include "windowtestmain.h"

#include "ExerciseActionForm.h"
#include "MessageBoxForm.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using tarvik_test::MirelTestServer;

using namespace windowcases;

namespace {


// Keys go where the dialog's keyboard focus is, as a user's typing does.
void TypeAtFocus(QDialog *d, const QString &text)
{
    QTest::keyClicks(d->focusWidget(), text);
}

void PressAtFocus(QDialog *d, Qt::Key key)
{
    QTest::keyClick(d->focusWidget(), key);
}

// Every text of the widget's visible labels and buttons that its own font
// cannot show whole in the space the form gives it.
QStringList CutTexts(QWidget *top)
{
    QStringList cut;
    for (QLabel *l : top->findChildren<QLabel *>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(top))
            continue;
        const QFontMetrics fm(l->font());
        bool whole;
        if (l->wordWrap()) {
            int longestWord = 0;
            for (const QString &word : l->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                longestWord = std::max(longestWord, fm.horizontalAdvance(word));
            whole = l->heightForWidth(l->width()) <= l->height() && longestWord <= l->contentsRect().width();
        } else {
            whole = l->sizeHint().width() <= l->width() && fm.height() <= l->contentsRect().height();
        }
        if (!whole)
            cut << QString("%1 \"%2\" (%3x%4)").arg(l->objectName(), l->text()).arg(l->width()).arg(l->height());
    }
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !b->isVisibleTo(top))
            continue;
        if (QFontMetrics(b->font()).horizontalAdvance(b->text()) + 8 > b->width())
            cut << QString("%1 \"%2\" (%3 wide)").arg(b->objectName(), b->text()).arg(b->width());
    }
    return cut;
}

// Shows the widget, lets it lay itself out and polish its style sheets.
QStringList CutTextsShown(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
    const QStringList cut = CutTexts(w);
    w->hide();
    return cut;
}

} // namespace

class WindowPanelsTest : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionDialogStartsEmptyInTheNameField();
    void changeOfUserLeavesNoRolesChecked();
    void everyLabelWhole();

private:
    void StartLoggedIn(MirelTestServer &server, const char *user, const char *password);
};

void WindowPanelsTest::init()
{
    Open();
}

void WindowPanelsTest::cleanup()
{
    Close();
}

void WindowPanelsTest::StartLoggedIn(MirelTestServer &server, const char *user, const char *password)
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(server.host());
    AnswerLogin(U(user), U(password));
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
}

// A project typed as name, Tab, description, Enter; then a set typed as a name
// and Enter. The set's dialog must start empty with the focus in the name,
// or the typed name lands in the description (and a blank would press OK).
void WindowPanelsTest::actionDialogStartsEmptyInTheNameField()
{
    MirelTestServer server("127.0.9.1");
    StartLoggedIn(server, "admin", "Admin123!");

    struct Opening {
        QString focus, name, desc;
    };
    QList<Opening> openings;
    auto look = [&openings](QDialog *d) {
        openings << Opening{d->focusWidget() ? d->focusWidget()->objectName() : QString(),
                            d->findChild<QLineEdit *>("ExerciseName")->text(),
                            d->findChild<QLineEdit *>("ExerciseDesc")->text()};
    };
    m_bot->On("ExerciseActionForm", [look](QDialog *d) {
        look(d);
        TypeAtFocus(d, "Alpha");
        PressAtFocus(d, Qt::Key_Tab);
        TypeAtFocus(d, "first");
        PressAtFocus(d, Qt::Key_Return);
    }, 1);
    Button("RAddFolder")->click();
    QVERIFY(server.waitForRequests(0, 1, 1, kWait));
    QCOMPARE(server.requests(0, 1).last().fields.value("name").toString(), QString("Alpha"));
    QCOMPARE(server.requests(0, 1).last().fields.value("description").toString(), QString("first"));

    QTreeView *tree = W<QTreeView>("RepositoryTree");
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddSet")->isEnabled() && tree->model()->rowCount() >= 2, kWait);
    const QModelIndex project = tree->model()->index(1, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(project).center());
    m_bot->On("ExerciseActionForm", [look](QDialog *d) {
        look(d);
        TypeAtFocus(d, "Beta");
        PressAtFocus(d, Qt::Key_Return);
    }, 1);
    Button("RAddSet")->click();
    QVERIFY(server.waitForRequests(0, 2, 1, kWait));
    QCOMPARE(server.requests(0, 2).last().fields.value("name").toString(), QString("Beta"));
    QCOMPARE(server.requests(0, 2).last().fields.value("description").toString(), QString());

    QCOMPARE(openings.size(), 2);
    for (const Opening &o : openings) {
        QCOMPARE(o.focus, QString("ExerciseName"));
        QVERIFY(o.name.isEmpty() && o.desc.isEmpty());
    }
}

// The administrator's users page selects an account with every role; after
// log-out the next user's users page shows no account, so no role may show.
void WindowPanelsTest::changeOfUserLeavesNoRolesChecked()
{
    MirelTestServer server("127.0.9.2");
    StartLoggedIn(server, "admin", "Admin123!");
    const char *roles[] = {"AdminButton", "SEngineerButton", "EngineerButton", "WatcherButton"};
    const char *texts[] = {"UserNameEdit", "UserDescriptionEdit", "AuthLoginEdit", "AuthPasswordEdit"};

    QTableView *users = W<QTableView>("UsersTable");
    Button("PanelSwitch")->click();
    QTRY_VERIFY_WITH_TIMEOUT(users->model()->rowCount() == 4 && users->isEnabled(), kWait);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, Qt::NoModifier,
                      users->visualRect(users->model()->index(0, 0)).center());
    for (const char *role : roles)
        QVERIFY2(Button(role)->isChecked(), role);  // the administrator's account
    QCOMPARE(W<QLineEdit>("AuthLoginEdit")->text(), QString("admin"));
    Button("PanelSwitch")->click();
    QCOMPARE(W<QStackedWidget>("stackedWidget")->currentIndex(), 0);

    AnswerLogin("shift", "Shift1234");
    QTRY_VERIFY_WITH_TIMEOUT(Button("Logout")->isEnabled(), kWait);
    Button("Logout")->click();
    for (const char *role : roles)
        QVERIFY2(!Button(role)->isChecked(), role);
    for (const char *text : texts)
        QVERIFY2(W<QLineEdit>(text)->text().isEmpty(), text);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn() && server.requests(5, 0).size() == 2, kWait);

    Button("PanelSwitch")->click();
    QTRY_COMPARE_WITH_TIMEOUT(users->model()->rowCount(), 4, kWait);
    const QModelIndex current = users->selectionModel()->currentIndex();
    if (!current.isValid()) {
        for (const char *role : roles)
            QVERIFY2(!Button(role)->isChecked(), role);
        for (const char *text : texts)
            QVERIFY2(W<QLineEdit>(text)->text().isEmpty(), text);
    } else {
        // Whatever is selected, the panel shows that account and nothing else.
        QCOMPARE(W<QLineEdit>("UserNameEdit")->text(), current.sibling(current.row(), 0).data().toString());
    }
}

// The forms are laid out at fixed positions for the bundled font: the window's
// two pages and every dialog it owns, with the texts the window gives them.
void WindowPanelsTest::everyLabelWhole()
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QStackedWidget *pages = W<QStackedWidget>("stackedWidget");
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QStringList cut = CutTexts(m_window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(QString("page %1: %2").arg(page).arg(cut.join("; "))));
    }
    const QList<QDialog *> dialogs = m_window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(dialogs.size() >= 8);
    for (QDialog *d : dialogs) {
        const QString name = d->metaObject()->className();
        if (auto *action = qobject_cast<ExerciseActionForm *>(d)) {
            for (int a = EA_AddProject; a <= EA_ImportFromZip; ++a) {
                action->SetFlag(ExerciseActions(a));
                const QStringList cut = CutTextsShown(d);
                QVERIFY2(cut.isEmpty(), qPrintable(QString("%1 %2: %3").arg(name).arg(a).arg(cut.join("; "))));
            }
            continue;
        }
        if (auto *box = qobject_cast<MessageBoxForm *>(d)) {
            for (int style : {0, 2, 3, 1}) {
                box->SetWindowStyle(style);
                const QStringList cut = CutTextsShown(d);
                QVERIFY2(cut.isEmpty(), qPrintable(QString("%1 %2: %3").arg(name).arg(style).arg(cut.join("; "))));
            }
            continue;
        }
        const QStringList cut = CutTextsShown(d);
        QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut.join("; ")));
    }
}

TARVIK_WINDOW_TEST_MAIN(WindowPanelsTest)
#include "tst_window_panels.moc"
