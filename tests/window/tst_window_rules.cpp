// Rules of the main window that need no widgets and no server: the message
// tables, the settings file, the server rotation, the connection decisions and
// the users page's password and role rules.
#include "adminsettings.h"
#include "connectionrules.h"
#include "errormessages.h"
#include "userrules.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks plain functions and two small state classes, mostly by table: a slot ending in _data
// fills rows, and Qt Test runs the slot of the same name without the suffix once per row. The init
// and cleanup slots surround every run, so each row works in an empty directory of its own, which
// the settings test relies on when it opens its file by a relative name. The tests share nothing
// but that directory and the path back from it. The slots without a table drive one object or file
// through a sequence in which each check depends on the calls before it.
class WindowRulesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void errorText_data();
    void errorText();
    void settingsDefaultsAndRoundTrip();
    void rotation_data();
    void rotation();
    void rotationShrinkWrapsToFirst();
    void dottedIPv4_data();
    void dottedIPv4();
    void connectionFlow();
    void password_data();
    void password();
    void roleMasks_data();
    void roleMasks();
    void zipPath_data();
    void zipPath();

private:
    // Taken when the test object is constructed, before the first init changes the directory, so
    // it is the place cleanup can return to.
    QString m_home = QDir::currentPath();
    // Held by pointer so that cleanup decides when the folder goes; destroying a QTemporaryDir
    // removes it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// When a check here fails, Qt Test does not run the test function, so no settings file is written
// into the starting directory.
void WindowRulesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void WindowRulesTest::cleanup()
{
    // Windows removes no folder that is a working directory.
    QDir::setCurrent(m_home);
    m_dir.reset();
}

// The group selects the table. Group 0 goes by the return code, groups 1 and 2 by the error code,
// and one number can differ between them: 7 is a missing object in group 1 but a lack of rights in
// group 2. Unknown codes, negative codes and unknown groups such as 3 and -1 must give the
// fallback text with both numbers.
void WindowRulesTest::errorText_data()
{
    QTest::addColumn<int>("retCode");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("text");

    const QString missing = QString::fromUtf8("Выбранный объект не существует в системе.");
    // The error code comes first here, while a row lists the return code first: the row with ret 5
    // and err 0 calls fallback(0, 5).
    auto fallback = [](int err, int ret) {
        return QString::fromUtf8("Неизвестная ошибка. Код ошибки: %1. Код возврата: %2.").arg(err).arg(ret);
    };
    struct Row {
        int ret, err, group;
        QString text;
    };
    const Row rows[] = {
        {1, 0, 0, QString::fromUtf8("Пользователь заблокирован")},
        {2, 0, 0, QString::fromUtf8("У пользователя недостаточно прав.")},
        {3, 0, 0, QString::fromUtf8("Пользователь с таким именем отсутствует в системе.")},
        {4, 0, 0, QString::fromUtf8("Неверный пароль")},
        {5, 0, 0, fallback(0, 5)},
        {0, 4, 0, fallback(4, 0)},  // the log-in group looks at the result code only
        {0, 2, 1, missing}, {0, 3, 1, missing}, {0, 4, 1, missing},
        {0, 5, 1, missing}, {0, 6, 1, missing}, {0, 7, 1, missing},
        {0, 8, 1, QString::fromUtf8("Максимальная длина имени конфигурации не должна превышать 20 символов.")},
        {0, 10, 1, QString::fromUtf8("Активную конфигурацию невозможно удалить.")},
        {0, 24, 1, QString::fromUtf8("Превышен лимит конфигураций.")},
        {0, 109, 1, QString::fromUtf8("Рабочая конфигурация открыта на редактирование.")},
        {0, 113, 1, QString::fromUtf8("Объект с таким именем уже присутствует в системе.")},
        {0, 116, 1, QString::fromUtf8("Недостаточно прав для выполнения операции.")},
        {0, 118, 1, QString::fromUtf8("Данный zip файл не является конфигурацией.")},
        {0, 119, 1, QString::fromUtf8("Данный zip файл не является набором конфигураций.")},
        {0, 121, 1, QString::fromUtf8("Ошибка создания zip-файла (недостаточно памяти)")},
        {0, 124, 1, QString::fromUtf8("Недопустимый символ в имени объекта.")},
        {0, 125, 1, QString::fromUtf8("Недопустимое имя.")},
        {0, 126, 1, QString::fromUtf8("Объект заблокирован.")},
        {0, 1, 1, fallback(1, 0)},
        {0, 9, 1, fallback(9, 0)},
        {0, 55, 1, fallback(55, 0)},
        {3, 0, 1, fallback(0, 3)},
        {0, 7, 2, QString::fromUtf8("Недостаточно прав для редактирования пользователей.")},
        {0, 9, 2, QString::fromUtf8("Список пользователей редактируется кем-то другим.")},
        {0, 12, 2, QString::fromUtf8("Пользователь с таким аккаунтом уже существует в системе.")},
        {0, 113, 2, fallback(113, 0)},
        {0, -2, 1, fallback(-2, 0)},
        {-4, 0, 0, fallback(0, -4)},
        {1, -7, 2, fallback(-7, 1)},
        {0, 113, 3, fallback(113, 0)},
        {4, 0, -1, fallback(0, 4)},
    };
    for (const Row &r : rows) {
        // The values must be streamed in the order the columns were added. The name is built from
        // the three inputs, such as "g0 r5 e0", so a failure report identifies its row.
        QTest::addRow("g%d r%d e%d", r.group, r.ret, r.err) << r.ret << r.err << r.group << r.text;
    }
}

void WindowRulesTest::errorText()
{
    QFETCH(int, retCode);
    QFETCH(int, errorCode);
    QFETCH(int, group);
    QFETCH(QString, text);
    QCOMPARE(ServerErrorText(retCode, errorCode, group), text);
}

void WindowRulesTest::settingsDefaultsAndRoundTrip()
{
    // The directory is still empty here, so these are the values a first start gets: empty texts
    // and a timeout of 120.
    AdminSettings::ServerPair none = AdminSettings::ReadServerPair();
    QVERIFY(none.ip1.isEmpty() && none.ip2.isEmpty() && none.name1.isEmpty() && none.name2.isEmpty());
    QCOMPARE(none.timeoutSeconds, 120u);
    QVERIFY(!QFile::exists("tarvikadmin.ini"));  // reading creates nothing

    // "12a" is not cut down to 12: it parses to 0, which the file and the pair read back must both
    // show.
    AdminSettings::ServerPair pair{QString::fromUtf8("Сервер А"), "127.0.5.1", "B", "127.0.5.2",
                                   AdminSettings::ParseTimeout("12a")};
    AdminSettings::WriteServerPair(pair);
    // Written after the pair and before the pair is read back, so the checks below also notice if
    // saving the path loses the server values.
    AdminSettings::WriteSavePath(QString::fromUtf8("/tmp/выгрузка"));

    const AdminSettings::ServerPair back = AdminSettings::ReadServerPair();
    QCOMPARE(back.name1, pair.name1);
    QCOMPARE(back.ip2, QString("127.0.5.2"));
    QCOMPARE(back.timeoutSeconds, 0u);
    QCOMPARE(AdminSettings::ReadSavePath(), QString::fromUtf8("/tmp/выгрузка"));

    // The keys stand in the general section, UTF-8 text, readable by any INI reader.
    QFile file("tarvikadmin.ini");
    // The file is read as plain bytes and not through QSettings, so Cyrillic letters stored as
    // escape sequences would fail the comparison below.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith("[General]"));
    QVERIFY(text.contains(QString::fromUtf8("admin_serverName1=Сервер А")));
    QVERIFY(text.contains("admin_timeout=0"));
    QCOMPARE(AdminSettings::ParseTimeout("999"), 999u);
}

void WindowRulesTest::rotation_data()
{
    QTest::addColumn<QString>("ip1");
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("ip2");
    // The addresses that successive calls of Next must give; an empty list means that Next must
    // refuse.
    QTest::addColumn<QStringList>("attempts");

    // Four attempts for two points, so the return to the first and a second full round are both
    // seen.
    QTest::newRow("both") << "127.0.5.1" << "a" << "127.0.5.2"
                          << QStringList{"127.0.5.1", "127.0.5.2", "127.0.5.1", "127.0.5.2"};
    QTest::newRow("only second") << "" << "" << "127.0.5.2" << QStringList{"127.0.5.2", "127.0.5.2"};
    // The address alone decides whether a point counts; a name without one is passed over.
    QTest::newRow("name without address") << "" << "server one" << "127.0.5.2"
                                          << QStringList{"127.0.5.2", "127.0.5.2"};
    QTest::newRow("only first") << "127.0.5.1" << "" << "" << QStringList{"127.0.5.1", "127.0.5.1"};
    QTest::newRow("none") << "" << "x" << "" << QStringList{};
}

void WindowRulesTest::rotation()
{
    QFETCH(QString, ip1);
    QFETCH(QString, name1);
    QFETCH(QString, ip2);
    QFETCH(QStringList, attempts);

    ServerRotation rotation;
    // The second point has a name in every row, so in "only first" it is its empty address that
    // must keep it out.
    rotation.SetPoints({name1, ip1, "second", ip2, 120});
    if (attempts.isEmpty()) {
        // The preset values prove that a refused call leaves both outputs as they were.
        std::string ip = "untouched";
        QString name = "untouched";
        QVERIFY(!rotation.Next(ip, name));
        QCOMPARE(QString::fromStdString(ip), QString("untouched"));
        QCOMPARE(name, QString("untouched"));
        return;
    }
    for (const QString &expected : attempts) {
        std::string ip;
        QString name;
        QVERIFY(rotation.Next(ip, name));
        QCOMPARE(QString::fromStdString(ip), expected);
    }
}

void WindowRulesTest::rotationShrinkWrapsToFirst()
{
    ServerRotation rotation;
    rotation.SetPoints({"a", "127.0.5.1", "b", "127.0.5.2", 120});
    std::string ip;
    QString name;
    QVERIFY(rotation.Next(ip, name));
    QVERIFY(rotation.Next(ip, name));
    // After the second of two points the index stands at 2, one past the end; going back to the
    // first is left to the next call.
    QCOMPARE(rotation.Index(), 2ul);
    rotation.SetPoints({"c", "127.0.5.3", "", "", 120});  // a reload keeps the index
    QCOMPARE(rotation.Index(), 2ul);
    // Index 2 now lies beyond the single remaining point, and Next must return to the first one
    // instead of failing.
    QVERIFY(rotation.Next(ip, name));
    QCOMPARE(QString::fromStdString(ip), QString("127.0.5.3"));
    QCOMPARE(name, QString("c"));
}

// A valid text has exactly four parts of one to three digits, each at most 255. Leading zeros
// pass, so "005" is good while "1270" is not.
void WindowRulesTest::dottedIPv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("loopback") << "127.0.5.1" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("top") << "255.255.255.255" << true;
    QTest::newRow("leading zeros") << "127.000.005.001" << true;
    QTest::newRow("octet too big") << "127.0.5.256" << false;
    QTest::newRow("three parts") << "127.0.5" << false;
    QTest::newRow("five parts") << "127.0.5.1.1" << false;
    QTest::newRow("host name") << "localhost" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing dot") << "127.0.5.1." << false;
    QTest::newRow("blank") << " 127.0.5.1" << false;
    QTest::newRow("four digits") << "1270.0.5.1" << false;
    QTest::newRow("empty part") << "127..5.1" << false;
    // A general number parser would read "+1" as 1, so this row demands that each part consist of
    // digits only.
    QTest::newRow("sign") << "127.0.5.+1" << false;
}

void WindowRulesTest::dottedIPv4()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsDottedIPv4(text.toStdString()), valid);
}

// One object goes through the whole life of a connection, so moving or removing a call changes
// what the later checks see.
void WindowRulesTest::connectionFlow()
{
    ConnectionRules flow;
    QCOMPARE(flow.BeginAttempt(), ConnectionRules::AttemptStep::Try);
    QVERIFY(!flow.MaySendLogin());

    // A failed attempt without stop retries; a stop during an attempt ends it.
    flow.AttemptStarted();
    QCOMPARE(flow.Lost(), ConnectionRules::AfterLoss::RetryLater);
    flow.AttemptStarted();
    // Stop returns true while an attempt is running, and the loss that follows then leads to the
    // settings instead of a retry.
    QVERIFY(flow.Stop());
    QCOMPARE(flow.Lost(), ConnectionRules::AfterLoss::OpenSettings);
    QVERIFY(!flow.AttemptPending());

    // A set stop flag without a connection does not prevent an attempt.
    QCOMPARE(flow.BeginAttempt(), ConnectionRules::AttemptStep::Try);
    flow.Connected();
    // Once connected, a new attempt first asks for a disconnect; after SettingsAccepted the same
    // call only asks to hide the progress.
    QCOMPARE(flow.BeginAttempt(), ConnectionRules::AttemptStep::Disconnect);
    flow.SettingsAccepted();
    QCOMPARE(flow.BeginAttempt(), ConnectionRules::AttemptStep::HideProgress);
    QVERIFY(!flow.Stop());  // connected: nothing to cut short
    flow.SettingsAccepted();

    flow.LoggedIn();
    QVERIFY(flow.IsLoggedIn() && flow.MaySendLogin());
    // Stop was called again above, with SettingsAccepted after it, and this loss must still end in
    // a retry.
    QCOMPARE(flow.Lost(), ConnectionRules::AfterLoss::RetryLater);
    // A single loss clears the log-in together with the connection, so no log-in can be sent until
    // a connection is reported again.
    QVERIFY(!flow.IsLoggedIn() && !flow.IsConnected() && !flow.MaySendLogin());

    QVERIFY(ConnectionRules::SettingsRejectQuits(false, false));
    QVERIFY(!ConnectionRules::SettingsRejectQuits(true, false));
    QVERIFY(!ConnectionRules::SettingsRejectQuits(false, true));
}

// Length must be 8 to 32 characters, and one kind of character is not enough. Unicode classes "."
// as punctuation but "+" and "$" as symbols, so the full stop counts as a second kind beside
// digits and the other two do not.
void WindowRulesTest::password_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("upper and lower") << "AbcdEfgh" << true;
    QTest::newRow("seven chars") << "AbcdEfg" << false;
    QTest::newRow("eight digits") << "12345678" << false;
    QTest::newRow("digits and punctuation") << "1234567." << true;
    // Exactly eight letters, so this also shows that the length counts characters and not UTF-8
    // bytes, of which there are sixteen.
    QTest::newRow("cyrillic cases") << QString::fromUtf8("ПарольАб") << true;
    QTest::newRow("digits and plus") << "12345678+" << false;
    QTest::newRow("digits and dollar") << "1234$5678" << false;
    QTest::newRow("blanks only") << "        " << false;
    QTest::newRow("32 chars") << QString("Aa").repeated(16) << true;
    QTest::newRow("33 chars") << QString("Aa").repeated(16) + "a" << false;
    QTest::newRow("empty") << "" << false;
}

void WindowRulesTest::password()
{
    QFETCH(QString, password);
    QFETCH(bool, acceptable);
    QCOMPARE(UserRules::PasswordAcceptable(password), acceptable);
}

void WindowRulesTest::roleMasks_data()
{
    QTest::addColumn<bool>("a");
    QTest::addColumn<bool>("s");
    QTest::addColumn<bool>("e");
    QTest::addColumn<bool>("w");
    // Qt Test insists on the exact column type, hence the u suffix on each mask in the rows.
    QTest::addColumn<uint>("admin");
    QTest::addColumn<uint>("edit");
    QTest::addColumn<uint>("watch");
    QTest::newRow("none") << false << false << false << false << 0u << 0u << 0u;
    QTest::newRow("engineer") << false << false << true << false << 0u << 3u << 3u;
    QTest::newRow("shift lead") << false << true << false << false << 0x0Fu << 0u << 5u;
    // Roles combine by bitwise OR, not by addition: for admin 0x13 | 0x0F = 0x1F, and for watch 3
    // | 5 | 1 = 7.
    QTest::newRow("all") << true << true << true << true << 0x1Fu << 3u << 7u;
    QTest::newRow("admin") << true << false << false << false << 0x13u << 0u << 0u;
    QTest::newRow("watcher") << false << false << false << true << 0u << 1u << 1u;
    QTest::newRow("shift lead watcher") << false << true << false << true << 0x0Fu << 1u << 5u;
}

void WindowRulesTest::roleMasks()
{
    QFETCH(bool, a);
    QFETCH(bool, s);
    QFETCH(bool, e);
    QFETCH(bool, w);
    QFETCH(uint, admin);
    QFETCH(uint, edit);
    QFETCH(uint, watch);
    // The braces fill the argument by position, so this order must match the order of its fields.
    const UserRules::RightMasks m = UserRules::MasksFromRoles({a, s, e, w});
    QCOMPARE(m.admin, admin);
    QCOMPARE(m.edit, edit);
    QCOMPARE(m.watch, watch);
}

void WindowRulesTest::zipPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("zipFilter");
    QTest::addColumn<QString>("result");
    QTest::newRow("no extension") << "/d/cfg" << true << "/d/cfg.zip";
    QTest::newRow("has extension") << "/d/cfg.zip" << true << "/d/cfg.zip";
    // The extension is compared with case, so ".ZIP" does not count and a second one is appended.
    QTest::newRow("upper case") << "/d/cfg.ZIP" << true << "/d/cfg.ZIP.zip";
    QTest::newRow("other filter") << "/d/cfg" << false << "/d/cfg";
}

void WindowRulesTest::zipPath()
{
    QFETCH(QString, path);
    QFETCH(bool, zipFilter);
    QFETCH(QString, result);
    QCOMPARE(ZipPathWithExtension(path, zipFilter), result);
}

// Creates a QCoreApplication and no GUI application, so the tests run without a display, and code
// called from here must not create widgets.
QTEST_GUILESS_MAIN(WindowRulesTest)
#include "tst_window_rules.moc"
