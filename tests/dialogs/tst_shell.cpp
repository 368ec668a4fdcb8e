// Resources, the title bar, the message box and the name rules.

#include "DialogTestRegistry.h"

#include "AboutForm.h"
#include "ConnectForm.h"
#include "ConnectionProcessForm.h"
#include "ExerciseActionForm.h"
#include "IPListForm.h"
#include "LoginForm.h"
#include "MessageBoxForm.h"
#include "OneFieldForm.h"
#include "TitleWidget.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

namespace {

// The dialogs are searched by object name, and the result is used without a null check. Renaming
// the Icon label in a form therefore crashes the tests that call this instead of failing them.
QString IconSheet(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("Icon"))->styleSheet();
}

QString TitleText(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("TitleName"))->text();
}

// Builds the complete style sheet expected on an icon label. It is compared as a whole string, so
// another rule, quotes around the path or different spacing would count as a mismatch.
QString IconUrl(const QString& path)
{
    return QStringLiteral("background-image: url(") + path + QStringLiteral(");");
}

// The button is the one that caused the event and held is the set that is down afterwards: a press
// has its button in both, a release just in the first, and a move has no button but may have held
// ones. The global position follows from where the widget is at the time of the call.
void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

// Drives the dialogs as a user would: find a child by object name, click or type, then read
// result(), visibility, texts and style sheets. The object names, result numbers and Russian texts
// used here are thus fixed by these tests and have to change together with the forms.
class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    void resourcesLoadAtTheirSize_data();
    void resourcesLoadAtTheirSize();
    void styleSheetUrlsLoad();
    void titleBarDrag();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void messageBoxTexts();
    void messageBoxEscapeNeverSaves();
    void messageBoxWithoutBridge();
    void nameRules_data();
    void nameRules();
    void actionFlags_data();
    void actionFlags();
    void actionRefusalKeepsDialogOpen();
    void oneFieldRenameUsesNameRules();
    void oneFieldLimits();
};

// Numbers in the file names are not the sizes: copy_exe_40 is expected at 30x30, user_blocked_16
// at 20x20 and dolmir_84 at 65x65.
void ShellTest::resourcesLoadAtTheirSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const QSize title(30, 30);
    const struct {
        const char* path;
        QSize size;
    } images[] = {
        {":/messageboxwindow/resources/error_icon.svg", title},
        {":/messageboxwindow/resources/ahtung_icon.svg", title},
        {":/connectwindow/resources/dialog_server_icon.svg", title},
        {":/connectionprocesswindow/resources/server_icon.svg", title},
        {":/loginwindow/resources/autorization_icon.svg", title},
        {":/onefieldwindow/resources/wassup_icon.svg", title},
        {":/aboutwindow/resources/info_icon.svg", title},
        {":/aboutwindow/resources/dolmir_84.svg", QSize(65, 65)},
        {":/exerciseactionwindow/resources/properties_icon.svg", title},
        {":/exerciseactionwindow/resources/copy_exe_40.svg", title},
        {":/exerciseactionwindow/resources/rename_exe_40.svg", title},
        {":/iplistwindow/resources/serverlist_icon2.svg", title},
        {":/iplistwindow/resources/arrow_up.svg", QSize(20, 20)},
        {":/iplistwindow/resources/arrow_down.svg", QSize(20, 20)},
        {":/iplistwindow/resources/add32.svg", QSize(32, 32)},
        {":/iplistwindow/resources/add32_pressed.svg", QSize(32, 32)},
        {":/iplistwindow/resources/add32_disabled.svg", QSize(32, 32)},
        {":/iplistwindow/resources/delete32.svg", QSize(32, 32)},
        {":/iplistwindow/resources/delete32_pressed.svg", QSize(32, 32)},
        {":/iplistwindow/resources/delete32_disabled.svg", QSize(32, 32)},
        // Drawn by the painters and the header view.
        {":/mainwindow/resources/config_active.svg", QSize(20, 20)},
        {":/mainwindow/resources/config.svg", QSize(20, 20)},
        {":/mainwindow/resources/user_blocked_16.svg", QSize(20, 20)},
        {":/mainwindow/resources/user_available_16.svg", QSize(20, 20)},
        {":/mainwindow/resources/autorization_options_20.svg", QSize(20, 20)},
    };
    // The path doubles as the row name, so a failure names the picture.
    for (const auto& image : images)
        QTest::newRow(image.path) << QString::fromLatin1(image.path) << image.size;
}

void ShellTest::resourcesLoadAtTheirSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    // Checked before the size, so that a missing or unreadable resource is reported by its path
    // and not as a size mismatch.
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

// A style sheet with a wrong url shows no picture and fails no call, so the urls are collected
// from the forms and loaded one by one.
void ShellTest::styleSheetUrlsLoad()
{
    std::vector<std::unique_ptr<QWidget>> forms;
    forms.push_back(std::make_unique<MessageBoxForm>());
    forms.push_back(std::make_unique<ConnectForm>());
    forms.push_back(std::make_unique<ConnectionProcessForm>());
    forms.push_back(std::make_unique<LoginForm>());
    forms.push_back(std::make_unique<OneFieldForm>());
    forms.push_back(std::make_unique<AboutForm>());
    forms.push_back(std::make_unique<ExerciseActionForm>(EA_CopyWorkToRep));
    forms.push_back(std::make_unique<IPListForm>());

    // The capture takes whatever stands between the parentheses and uses it as a path, so the urls
    // have to be written without quotes.
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int urls = 0;
    for (const auto& form : forms) {
        QList<QWidget*> widgets = form->findChildren<QWidget*>();
        // findChildren() returns descendants only; the form's own sheet has to be added by hand.
        widgets.append(form.get());
        for (QWidget* w : widgets) {
            auto it = url.globalMatch(w->styleSheet());
            while (it.hasNext()) {
                const QString path = it.next().captured(1).trimmed();
                QVERIFY2(!QImage(path).isNull(), qPrintable(w->objectName() + QLatin1Char(' ') + path));
                // The total guards against passing without having checked anything, for instance
                // if the pattern stopped matching. The lower bound is 8 + 6 + 2 = 16.
                ++urls;
            }
        }
    }
    // Eight title icons, six image-button states, two scroll-bar arrows per sheet.
    QVERIFY(urls >= 16);

    // Index 5 is the AboutForm pushed above, so the order of the push_back calls matters. Its
    // picture is set as a pixmap, which the search through the style sheets can't see.
    const auto* about = forms[5]->findChild<QLabel*>(QStringLiteral("DolmirLabel"));
    QVERIFY(!about->pixmap(Qt::ReturnByValue).isNull());
}

void ShellTest::titleBarDrag()
{
    QWidget dialog(nullptr, Qt::FramelessWindowHint);
    dialog.resize(300, 100);
    dialog.move(100, 100);
    // The last argument is the offset that is subtracted from the dialog's position during a drag.
    auto* title = new TitleWidget(&dialog, Qt::WindowFlags(), QPoint(5, 0));
    title->setGeometry(0, 0, 300, 32);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read after the window is exposed, since the window system may not have put it at the
    // requested position.
    const QPoint start = dialog.pos();

    // A right-button drag does nothing.
    SendMouse(title, QEvent::MouseButtonPress, QPoint(50, 10), Qt::RightButton, Qt::RightButton);
    SendMouse(title, QEvent::MouseMove, QPoint(90, 30), Qt::NoButton, Qt::RightButton);
    SendMouse(title, QEvent::MouseButtonRelease, QPoint(90, 30), Qt::RightButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), start);

    // A left-button drag follows the cursor, shifted by the offset.
    SendMouse(title, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    // Taken before the dialog moves, because mapToGlobal() depends on its position. It is the
    // press point moved by (40, 20), the same distance as from (50, 10) to the local (90, 30).
    const QPoint global = title->mapToGlobal(QPoint(50, 10)) + QPoint(40, 20);
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 30), QPointF(global), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // The new position is the cursor minus the press point minus the offset. For a dialog at (100,
    // 100) the cursor is at (190, 130), and (190, 130) - (50, 10) - (5, 0) = (135, 120).
    QCOMPARE(dialog.pos(), global - QPoint(50, 10) - QPoint(5, 0));
    const QPoint moved = dialog.pos();

    // After the release, moving with the button held but without a new press does nothing.
    SendMouse(title, QEvent::MouseButtonRelease, QPoint(90, 30), Qt::LeftButton, Qt::NoButton);
    // The left button is still reported as held, so the title bar can't rely on the held buttons
    // alone: the release has to end the drag.
    QMouseEvent later(QEvent::MouseMove, QPointF(10, 10), QPointF(global + QPoint(70, 70)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &later);
    QCOMPARE(dialog.pos(), moved);
}

// The result can be read only together with the style. In styles 0 to 2 ok gives 1 and cancel
// gives 0, but in style 3 the additional button, which saves, gives 0, ok gives 1 for not saving
// and cancel gives 2.
void ShellTest::messageBoxButtons_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("question yes") << 0 << "okButton" << 1;
    QTest::newRow("question no") << 0 << "cancelButton" << 0;
    QTest::newRow("close") << 1 << "cancelButton" << 0;
    QTest::newRow("settings") << 2 << "okButton" << 1;
    QTest::newRow("settings close") << 2 << "cancelButton" << 0;
    QTest::newRow("save") << 3 << "additionalButton" << 0;
    QTest::newRow("do not save") << 3 << "okButton" << 1;
    QTest::newRow("cancel saving") << 3 << "cancelButton" << 2;
}

void ShellTest::messageBoxButtons()
{
    QFETCH(int, style);
    QFETCH(QString, button);
    QFETCH(int, result);

    MessageBoxForm box(nullptr, Qt::FramelessWindowHint);
    box.SetTitle(QStringLiteral("Вопрос"));
    box.SetMessage(QStringLiteral("Продолжить?"));
    box.SetWindowStyle(style);
    // Switches to the ahtung icon, which the end of the test expects to remain after cancel and to
    // be replaced after the other two buttons.
    box.SetIcon(true);
    box.show();
    auto* pressed = box.findChild<QPushButton*>(button);
    QVERIFY(pressed->isVisible());
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(box.result(), result);
    QVERIFY(!box.isVisible());

    // Back to one close button; ok and additional also restore the error icon.
    auto* cancel = box.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    // Closing resets the box, so a caller that shows it again has to set the style again first.
    // This is checked after each button, including those of style 3 that had other texts.
    QCOMPARE(cancel->text(), QStringLiteral("Закрыть"));
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("okButton"))->isHidden());
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("additionalButton"))->isHidden());
    const QString expectedIcon = button == QLatin1String("cancelButton")
                                     ? QStringLiteral(":/messageboxwindow/resources/ahtung_icon.svg")
                                     : QStringLiteral(":/messageboxwindow/resources/error_icon.svg");
    QCOMPARE(IconSheet(&box), IconUrl(expectedIcon));
}

void ShellTest::messageBoxTexts()
{
    MessageBoxForm box;
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("okButton"));
    auto* cancel = box.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* extra = box.findChild<QPushButton*>(QStringLiteral("additionalButton"));
    // Lists the texts of the buttons in the order additional, ok, cancel. It asks isHidden()
    // because the box has not been shown yet, and isVisible() would be false for each button until
    // then.
    auto shown = [&] {
        QStringList texts;
        for (QPushButton* b : {extra, ok, cancel})
            if (!b->isHidden())
                texts << b->text();
        return texts;
    };
    QCOMPARE(shown(), QStringList{"Закрыть"});
    QCOMPARE(IconSheet(&box), IconUrl(":/messageboxwindow/resources/error_icon.svg"));
    box.SetWindowStyle(0);
    QCOMPARE(shown(), (QStringList{"Да", "Нет"}));
    box.SetWindowStyle(1);
    // Style 1 leaves a single button, so going on to style 2 also shows that a hidden ok button
    // comes back.
    box.SetWindowStyle(2);
    QCOMPARE(shown(), (QStringList{"Настройки", "Закрыть"}));
    box.SetWindowStyle(3);
    QCOMPARE(shown(), (QStringList{"Сохранить", "Не сохранять", "Отмена"}));
    // An unknown style changes no button; they then act as in the styles 0 to 2.
    box.SetWindowStyle(7);
    QCOMPARE(shown(), (QStringList{"Сохранить", "Не сохранять", "Отмена"}));
    box.show();
    QTest::mouseClick(extra, Qt::LeftButton);
    // The button still reads as the one that saves, but under style 7 it gives 1, where style 3
    // would give 0.
    QCOMPARE(box.result(), 1);

    // Server texts are shown as they are, never as markup.
    box.SetMessage(QStringLiteral("<b>x</b>"));
    // The format is checked, not just the text: a label with automatic format returns the same
    // text() but would draw the tags as bold.
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("FirstString"))->textFormat(), Qt::PlainText);
    box.SetTitle(QStringLiteral("<i>t</i>"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("TitleName"))->textFormat(), Qt::PlainText);
    QCOMPARE(TitleText(&box), QStringLiteral("<i>t</i>"));
}

// QDialog's own rejection gives result 0, and in style 3 that number belongs to the save button.
// Escape therefore has to act like the cancel button: 2 in style 3, 0 in style 0.
void ShellTest::messageBoxEscapeNeverSaves()
{
    MessageBoxForm box(nullptr, Qt::FramelessWindowHint);
    // The same box is used twice, so the second round also shows that the 2 from style 3 does not
    // stay behind.
    for (int style : {3, 0}) {
        box.SetWindowStyle(style);
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), style == 3 ? 2 : 0);
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Закрыть"));
    }
}

// With a null requester the ok button must still close the box with its usual result.
void ShellTest::messageBoxWithoutBridge()
{
    MessageBoxForm box;
    box.SetRequester(nullptr);
    box.SetWindowStyle(0);
    box.show();
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(box.result(), 1);
}

// An empty message means that the name is accepted. Refused are CON, COM followed by digits alone,
// and names containing one of the listed characters.
void ShellTest::nameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString chars = QStringLiteral("Строка не должна содержать символы ~ \" # % & * : < > ? / \\ { | }");
    QTest::newRow("COM1") << "COM1" << "Имя COM1 недопустимо";
    QTest::newRow("COM12345") << "COM12345" << "Имя COM12345 недопустимо";
    QTest::newRow("CON") << "CON" << "Имя CON недопустимо";
    // Near misses of the reserved names: lower case, no digits after COM, or extra letters before
    // or after. The empty name is accepted as well.
    for (const char* ok : {"COM", "com1", "COM1a", "XCOM1", "con", "CONSOLE", "ACON", "", "Проект-1_v2.0",
                           "a b"})
        QTest::newRow(ok[0] ? ok : "empty") << QString::fromUtf8(ok) << QString();
    // COM1? is no longer COM with digits alone, so it gets the message about characters and not
    // the one about the name.
    for (const char* bad : {"a/b", "a\\b", "a|b", "{x", "x}", "~", "\"q\"", "#1", "50%", "a&b", "a*", "c:",
                            "<a", "a>", "COM1?"})
        QTest::newRow(bad) << QString::fromUtf8(bad) << chars;
}

void ShellTest::nameRules()
{
    QFETCH(QString, name);
    QFETCH(QString, message);

    ExerciseActionForm form(EA_AddProject, nullptr, Qt::FramelessWindowHint);
    form.show();
    // The tooltip is shared by the whole application; one left from an earlier row could otherwise
    // be mistaken for this row's message.
    QToolTip::hideText();
    form.SetName(name);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(form.result(), 1);
        QVERIFY(!form.isVisible());
    } else {
        // A refusal leaves the dialog open with the name unchanged and gives the reason as a
        // tooltip.
        QVERIFY(form.isVisible());
        QCOMPARE(QToolTip::text(), message);
        QCOMPARE(form.GetName(), name);
    }
}

// Covers numbers on both sides of the known range and the gap at 10 and 11, after which 12 is
// known again. Unknown numbers change the title but not the icon.
void ShellTest::actionFlags_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    const QString props = QStringLiteral(":/exerciseactionwindow/resources/properties_icon.svg");
    const QString copy = QStringLiteral(":/exerciseactionwindow/resources/copy_exe_40.svg");
    const QString rename = QStringLiteral(":/exerciseactionwindow/resources/rename_exe_40.svg");
    const QString keep; // the previous icon stays
    QTest::newRow("0") << 0 << "Добавление проекта" << props;
    QTest::newRow("1") << 1 << "Добавление набора" << props;
    QTest::newRow("2") << 2 << "Добавление конфигурации" << props;
    QTest::newRow("3") << 3 << "Копирование конфигурации" << props;
    QTest::newRow("4") << 4 << "Копирование набора" << props;
    QTest::newRow("5") << 5 << "Копирование проекта" << props;
    QTest::newRow("6") << 6 << "Копирование в рабочий набор" << props;
    QTest::newRow("7") << 7 << "Копирование в репозиторий" << copy;
    QTest::newRow("8") << 8 << "Копирование в рабочий набор" << copy;
    QTest::newRow("9") << 9 << "Переименование конфигурации" << rename;
    QTest::newRow("10") << 10 << "Неизвестная операция" << keep;
    QTest::newRow("11") << 11 << "Неизвестная операция" << keep;
    QTest::newRow("12") << 12 << "Импорт конфигурации или набора" << props;
    QTest::newRow("13") << 13 << "Неизвестная операция" << keep;
    QTest::newRow("-1") << -1 << "Неизвестная операция" << keep;
}

void ShellTest::actionFlags()
{
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    ExerciseActionForm form(EA_CopyWorkToRep);
    // Puts the rename icon in place first. Actions with another icon then have to replace it, and
    // for unknown ones it is the previous icon that must stay.
    form.SetFlag(EA_RenameConfig);
    form.SetFlag(static_cast<ExerciseActions>(action));
    QCOMPARE(TitleText(&form), title);
    const QString expected = icon.isEmpty() ? QStringLiteral(":/exerciseactionwindow/resources/rename_exe_40.svg") : icon;
    QCOMPARE(IconSheet(&form), IconUrl(expected));
}

void ShellTest::actionRefusalKeepsDialogOpen()
{
    ExerciseActionForm form(EA_AddConfigSet, nullptr, Qt::FramelessWindowHint);
    QVERIFY(form.GetName().isEmpty() && form.GetDesc().isEmpty());
    // The text contains characters that are forbidden in names, and the later click on ok still
    // succeeds: just the name is checked.
    form.SetDesc(QStringLiteral("описание: не проверяется / *"));
    form.show();
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("ExerciseName"));
    QTest::keyClicks(name, QStringLiteral("CON"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(name->text(), QStringLiteral("CON"));
    // Typing goes on in the same field, turning the refused CON into the accepted CONSOLE, so the
    // refusal must have kept both the text and the cursor at its end.
    QTest::keyClicks(name, QStringLiteral("SOLE"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    QCOMPARE(form.GetName(), QStringLiteral("CONSOLE"));

    // The same form is shown again, and cancel must replace the 1 left by the accepted round.
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QCOMPARE(form.result(), 0);
    // The two limits differ by one: 31 characters for the name and 32 for the description.
    QCOMPARE(name->maxLength(), 31);
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("ExerciseDesc"))->maxLength(), 32);
}

void ShellTest::oneFieldRenameUsesNameRules()
{
    OneFieldForm rename(nullptr, Qt::FramelessWindowHint);
    // The name rules have to be switched on here; the second form below leaves them off and
    // accepts characters that a name may not have.
    rename.SetNameCheck(true);
    rename.SetEditText(QStringLiteral("COM7"));
    rename.show();
    QToolTip::hideText();
    QTest::mouseClick(rename.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY(rename.isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Имя COM7 недопустимо"));
    // The dialog is still open after the refusal, so a valid name can be set and confirmed without
    // showing it again.
    rename.SetEditText(QStringLiteral("Новое имя"));
    QTest::mouseClick(rename.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(rename.result(), 1);
    QCOMPARE(rename.GetEditText(), QStringLiteral("Новое имя"));

    // A description is free text.
    OneFieldForm describe(nullptr, Qt::FramelessWindowHint);
    describe.SetEditText(QStringLiteral("a/b: <c>"));
    describe.show();
    QTest::mouseClick(describe.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(describe.result(), 1);
}

void ShellTest::oneFieldLimits()
{
    OneFieldForm form(nullptr, Qt::FramelessWindowHint);
    form.SetTitle(QStringLiteral("Переименовать"));
    form.SetLabelText(QStringLiteral("Название"));
    QCOMPARE(TitleText(&form), QStringLiteral("Переименовать"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label"))->text(), QStringLiteral("Название"));
    // Text set from code is cut to the limit as typed text would be: 40 characters go in and 31
    // remain.
    form.SetEditText(QString(40, QLatin1Char('x')));
    QCOMPARE(form.GetEditText().size(), 31);
    // An empty text is accepted by ok; the form itself does not insist on input.
    form.SetEditText(QString());
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    // Reused after being accepted, the form must report 0 for cancel and not the earlier 1.
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QCOMPARE(form.result(), 0);
}

TARVIK_DIALOG_TEST(ShellTest);

#include "tst_shell.moc"
