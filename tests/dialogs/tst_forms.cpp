// The connection-settings, connection-progress, log-in and About dialogs.

#include "DialogTestRegistry.h"

#include "AboutForm.h"
#include "ConnectForm.h"
#include "ConnectionProcessForm.h"
#include "LoginForm.h"

#include <QDir>
#include <memory>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Drives the four dialogs as a user would, finding their child widgets by object name, clicking
// and typing, then checking results, getters and stored settings. The tests share one settings
// file, named relative to the current directory, which main() points at a temporary one. init()
// deletes it before each test, so a test that needs stored values writes them first. Dialogs are
// shown but not executed, so result() is read right after the click.
const QString kIni = QStringLiteral("tarvikadmin.ini");

// Each call opens the file anew with the UTF-8 codec, so Cyrillic values are read and written as
// text. Changes reach the disk at the latest when the returned object is destroyed.
std::unique_ptr<QSettings> Ini()
{
    auto settings = std::make_unique<QSettings>(kIni, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

// Gives null when no child has that name and type. Callers use the pointer unchecked, so renaming
// a widget in a dialog means renaming it here too.
QLineEdit* Field(QWidget* form, const char* name)
{
    return form->findChild<QLineEdit*>(QString::fromLatin1(name));
}

QPushButton* Button(QWidget* form, const char* name)
{
    return form->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class FormsTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again for each data row. A missing file is
    // fine, as the result of remove() is ignored.
    void init() { QFile::remove(kIni); }

    void connectWithoutIni();
    void connectFromIni();
    void connectTimeout_data();
    void connectTimeout();
    void connectMode();
    void progressStopsOnce_data();
    void progressStopsOnce();
    void progressHideDoesNotStop();
    void loginWithoutIni();
    void loginRemembersCyrillicName();
    void loginCancelStoresNothing();
    void loginNeverWritesPassword();
    void about();
};

void FormsTest::connectWithoutIni()
{
    ConnectForm form(nullptr, Qt::FramelessWindowHint);
    QVERIFY(form.GetServerName1().isEmpty() && form.GetServerName2().isEmpty());
    QVERIFY(form.GetServerIP1().isEmpty() && form.GetServerIP2().isEmpty());
    QCOMPARE(Field(&form, "TimeoutEdit")->text(), QStringLiteral("120"));
    QCOMPARE(form.GetTimeout(), 120);
    // focusWidget() also answers for a window not yet shown: it names the child that would get the
    // focus.
    QCOMPARE(form.focusWidget(), Field(&form, "ServerIPEdit1"));
    QCOMPARE(Field(&form, "ServerIPEdit1")->placeholderText(), QStringLiteral("IP-адрес сервера 1"));
    QVERIFY(!QFile::exists(kIni));

    form.show();
    QTest::mouseClick(Button(&form, "okButton"), Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    QVERIFY2(!QFile::exists(kIni), "the dialog itself never writes the settings");
}

void FormsTest::connectFromIni()
{
    {
        // The inner block destroys the settings object, which writes the values out before the
        // dialog is constructed and reads them.
        const auto settings = Ini();
        settings->setValue(QStringLiteral("admin_serverName1"), QStringLiteral("Первый"));
        settings->setValue(QStringLiteral("admin_serverIp1"), QStringLiteral("127.0.0.1"));
        settings->setValue(QStringLiteral("admin_serverName2"), QStringLiteral("Второй"));
        settings->setValue(QStringLiteral("admin_serverIp2"), QStringLiteral("127.0.0.2"));
        settings->setValue(QStringLiteral("admin_timeout"), 45);
    }
    ConnectForm form;
    QCOMPARE(form.GetServerName1(), QStringLiteral("Первый"));
    QCOMPARE(form.GetServerIP1(), QStringLiteral("127.0.0.1"));
    QCOMPARE(form.GetServerName2(), QStringLiteral("Второй"));
    QCOMPARE(form.GetServerIP2(), QStringLiteral("127.0.0.2"));
    QCOMPARE(form.GetTimeout(), 45);
    for (const char* name : {"ServerNameEdit1", "ServerIPEdit1", "ServerNameEdit2", "ServerIPEdit2"})
        QCOMPARE(Field(&form, name)->maxLength(), 15);
}

// Text that is not a plain number must give 0, so a typed zero and unusable text look the same to
// the caller.
void FormsTest::connectTimeout_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("seconds");
    QTest::newRow("number") << "120" << 120;
    QTest::newRow("largest") << "999" << 999;
    // The fourth digit is refused by the field, which leaves 123.
    QTest::newRow("cut at three") << "1234" << 123;
    QTest::newRow("zero") << "0" << 0;
    // The result is 0 and not 12, so the text is judged as a whole and its leading digits are not
    // used.
    QTest::newRow("letters") << "12a" << 0;
    QTest::newRow("negative") << "-1" << 0;
    // QString::toInt alone would read this as 5; the expected 0 means that a sign is not accepted.
    QTest::newRow("sign") << "+5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void FormsTest::connectTimeout()
{
    QFETCH(QString, typed);
    QFETCH(int, seconds);
    ConnectForm form;
    QLineEdit* edit = Field(&form, "TimeoutEdit");
    // Without a settings file the field starts with 120, already three characters, so typing
    // without clearing would not give the text of the data row.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(form.GetTimeout(), seconds);
}

// The mode changes the caption of the cancel button: 1 shows the word for cancel, 0 the word for
// exit. The click is checked in mode 0 and still ends with the rejected result, 0.
void FormsTest::connectMode()
{
    ConnectForm form(nullptr, Qt::FramelessWindowHint);
    form.SetMode(1);
    QCOMPARE(Button(&form, "cancelButton")->text(), QStringLiteral("Отмена"));
    form.SetMode(0);
    QCOMPARE(Button(&form, "cancelButton")->text(), QStringLiteral("Выход"));
    form.show();
    QTest::mouseClick(Button(&form, "cancelButton"), Qt::LeftButton);
    QCOMPARE(form.result(), 0);
}

void FormsTest::progressStopsOnce_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("button") << false;
    QTest::newRow("escape") << true;
}

// The button and the Escape key must have the same effect: the box closes as rejected and
// stopconnect is emitted once. The later reject() on the hidden box must leave the count at 1.
void FormsTest::progressStopsOnce()
{
    QFETCH(bool, escape);
    ConnectionProcessForm form(nullptr, Qt::FramelessWindowHint);
    form.SetTitle(QStringLiteral("Устанавливается соединение с сервером"));
    QVERIFY2(!form.isModal(), "shown while the connection flow goes on");
    QSignalSpy stop(&form, &ConnectionProcessForm::stopconnect);
    form.show();
    if (escape)
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        QTest::mouseClick(Button(&form, "cancelButton"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(stop.count(), 1);
    // Nothing more happens for a box that is already closed.
    form.reject();
    QCOMPARE(stop.count(), 1);
}

// Hiding the box from code is not a cancel, so it must not emit stopconnect.
void FormsTest::progressHideDoesNotStop()
{
    ConnectionProcessForm form(nullptr, Qt::FramelessWindowHint);
    QSignalSpy stop(&form, &ConnectionProcessForm::stopconnect);
    form.show();
    form.hide();
    QCOMPARE(stop.count(), 0);
}

void FormsTest::loginWithoutIni()
{
    LoginForm form(nullptr, Qt::FramelessWindowHint);
    QVERIFY(form.GetUsername().isEmpty());
    QVERIFY(form.GetPassword().isEmpty());
    QCOMPARE(Field(&form, "Password")->echoMode(), QLineEdit::Password);
    QCOMPARE(Field(&form, "UserName")->maxLength(), 32);
    QCOMPARE(Field(&form, "Password")->maxLength(), 32);
    QCOMPARE(form.focusWidget(), Field(&form, "UserName"));
}

// Follows the name through a full cycle: accepted in one dialog, found in the file, offered by the
// next dialog. The first dialog is destroyed before the file is read.
void FormsTest::loginRemembersCyrillicName()
{
    const QString name = QStringLiteral("Глеб Озерцов-Ракитин");
    {
        LoginForm form(nullptr, Qt::FramelessWindowHint);
        form.show();
        Field(&form, "UserName")->setText(name); // QTest types ASCII only
        QTest::mouseClick(Button(&form, "okButton"), Qt::LeftButton);
        QCOMPARE(form.result(), 1);
        QCOMPARE(form.GetUsername(), name);
    }
    QCOMPARE(Ini()->value(QStringLiteral("admin_user")).toString(), name);
    QFile file(kIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Looks at the raw bytes because QSettings without a codec writes Cyrillic as escape
    // sequences, which reading through QSettings would turn back into the same name and so hide.
    QVERIFY2(file.readAll().contains(name.toUtf8()), "stored as UTF-8 text");

    LoginForm next;
    QCOMPARE(next.GetUsername(), name);
}

// The name is set from code and then cancelled, so a stored admin_user would mean that the dialog
// saves without being accepted.
void FormsTest::loginCancelStoresNothing()
{
    LoginForm form(nullptr, Qt::FramelessWindowHint);
    form.SetUserName(QStringLiteral("someone"));
    form.show();
    QTest::mouseClick(Button(&form, "cancelButton"), Qt::LeftButton);
    QCOMPARE(form.result(), 0);
    QVERIFY(!Ini()->contains(QStringLiteral("admin_user")));
}

void FormsTest::loginNeverWritesPassword()
{
    const QString password = QStringLiteral("Пароль-9$z");
    LoginForm form(nullptr, Qt::FramelessWindowHint);
    form.SetUserName(QStringLiteral("admin"));
    form.show();
    Field(&form, "Password")->setText(password);
    QCOMPARE(form.GetPassword(), password);
    QTest::mouseClick(Button(&form, "okButton"), Qt::LeftButton);
    QCOMPARE(form.result(), 1);

    // Searches the whole working directory, hidden files included, so the password is also noticed
    // in a file other than the settings.
    QDirIterator files(QDir::currentPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(file.fileName()));
        // Percent-encoding changes both the Cyrillic letters and the dollar sign, so neither of
        // the other two searches would find that form.
        QVERIFY2(!bytes.contains(QUrl::toPercentEncoding(password)), qPrintable(file.fileName()));
        // The ASCII tail stays readable where only the Cyrillic part is escaped, as in an ini file
        // written without a codec.
        QVERIFY2(!bytes.contains("9$z"), qPrintable(file.fileName()));
        ++seen;
    }
    // Accepting the dialog stores the user name, so at least one file must exist; otherwise the
    // loop would pass without having checked anything.
    QVERIFY(seen >= 1);

    form.SetPassword(QString());
    QVERIFY(form.GetPassword().isEmpty());
}

// The build label shows the full text given to SetName, while the program name label shows it
// without the underscore and what follows.
void FormsTest::about()
{
    AboutForm form(nullptr, Qt::FramelessWindowHint);
    form.SetName(QStringLiteral("Tarvik-Админ_20210122.5"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("BuildLabel"))->text(), QStringLiteral("Tarvik-Админ_20210122.5"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("ProgramNameLabel"))->text(), QStringLiteral("Tarvik-Админ"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TitleName"))->text(), QStringLiteral("О программе"));
    form.show();
    QTest::mouseClick(Button(&form, "cancelButton"), Qt::LeftButton);
    QCOMPARE(form.result(), 0);
    QVERIFY(!form.isVisible());
}

TARVIK_DIALOG_TEST(FormsTest);

#include "tst_forms.moc"
