// The console role's value types: unit identifiers, the firmware text, the
// sub-configuration name codec and the configuration name block.
#include <QtTest>

#include <QFile>
#include <QTextCodec>

#include <cstring>

#include "configurationname.h"
#include "controllerinfo.h"
#include "identificator.h"
#include "subconfigurationcodec.h"

// Lets QTest carry identifiers in a data column, where values are stored as QVariant, and lets
// QFETCH take them out again.
Q_DECLARE_METATYPE(IDENTIFICATOR)

namespace {

// The names of the predicates that hold for `id`, in one fixed order.
QString TruePredicates(const IDENTIFICATOR& id)
{
    // The order of this table is the order of the words in the result, so the expected strings in
    // identifierKinds_data() have to follow it. A new predicate needs an entry here and its word
    // in the matching rows there.
    const struct {
        const char* name;
        bool (IDENTIFICATOR::*test)() const;
    } predicates[] = {
        {"PTC", &IDENTIFICATOR::IsPTC},
        {"WS", &IDENTIFICATOR::IsWS},
        {"internal", &IDENTIFICATOR::Is_internal},
        {"Con", &IDENTIFICATOR::IsCon},
        {"Radio", &IDENTIFICATOR::IsRadio},
        {"Controller", &IDENTIFICATOR::IsController},
        {"ExtSingle", &IDENTIFICATOR::IsExtSingleAbonent},
        {"ExtMulti", &IDENTIFICATOR::IsExtMultiAbonent},
        {"Ext", &IDENTIFICATOR::IsExt},
        {"Phone", &IDENTIFICATOR::IsPhone},
        {"Group", &IDENTIFICATOR::IsGroup},
        {"VCX", &IDENTIFICATOR::IsVCX},
        {"Gateway", &IDENTIFICATOR::IsGateway},
        {"Session", &IDENTIFICATOR::IsSessionApplicable},
        {"Config", &IDENTIFICATOR::Can_get_config},
        {"TimeServer", &IDENTIFICATOR::CanBeTimeServer},
    };
    QStringList names;
    for (const auto& p : predicates)
        if ((id.*p.test)()) names << QLatin1String(p.name);
    // One joined string checks the predicates that must be false along with those that must be
    // true. If none holds, the result is empty, as for types 10, 11, 14 and 15.
    return names.join(QLatin1Char(' '));
}

QByteArray Fixture()
{
    // A file that cannot be opened gives an empty array, which firmwareText_data() turns into a
    // failure.
    QFile file(QStringLiteral(FIRMWARE_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

}  // namespace

class ConsoleUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void identifierLayout_data();
    void identifierLayout();
    void identifierKinds_data();
    void identifierKinds();
    void identifierCompare_data();
    void identifierCompare();
    void firmwareText_data();
    void firmwareText();
    void subConfigurationName_data();
    void subConfigurationName();
    void subConfigurationNameWithoutCodec();
    void configurationNameBlock_data();
    void configurationNameBlock();
};

void ConsoleUnitsTest::identifierLayout_data()
{
    QTest::addColumn<IDENTIFICATOR>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("empty");

    // These four start from other contents, so a setter that forgets to overwrite a part, or
    // overwrites too much, shows up in the value.
    IDENTIFICATOR empty(UT_Phone, 1);
    empty.SetEmpty();
    IDENTIFICATOR byDefault(UT_Gateway, 9);
    byDefault.SetDefault();
    IDENTIFICATOR renumbered(UT_COC, 3);
    renumbered.SetNumber(77);
    IDENTIFICATOR retyped(UT_COC, 3);
    retyped.SetType(UT_Group);

    // Zero is a real identifier; emptiness is marked by number 4095, not by a zero value.
    QTest::newRow("zero is PTC number 0") << IDENTIFICATOR(0x0000) << 0x0000 << 0 << 0 << false;
    QTest::newRow("0xFFF0 empty") << IDENTIFICATOR(0xFFF0) << 0xFFF0 << 0 << 4095 << true;
    QTest::newRow("0xFFF7 empty whatever the type") << IDENTIFICATOR(0xFFF7) << 0xFFF7 << 7 << 4095 << true;
    // The low four bits hold the type and the upper twelve the number: 0x6473 splits into type 3
    // and number 0x647.
    QTest::newRow("type in the low nibble") << IDENTIFICATOR(0x6473) << 0x6473 << 3 << 0x647 << false;
    QTest::newRow("built from parts") << IDENTIFICATOR(UT_Workstation, 1) << 0x0012 << 2 << 1 << false;
    // 4094 is 0xFFE, the highest number that does not mean empty. Shifted by four bits and joined
    // with type 13 it gives 0xFFED.
    QTest::newRow("number 4094 not empty") << IDENTIFICATOR(UT_Gateway, 4094) << 0xFFED << 13 << 4094 << false;
    // 5000 is 0x1388 and loses its top digit to become 0x388, or 904. With type 1 the value is
    // 0x3881, so the overflow does not spill into other bits.
    QTest::newRow("number cut to 12 bits") << IDENTIFICATOR(UT_Monitor, 5000) << ((5000 & 0xFFF) << 4 | 1) << 1
                                           << (5000 & 0xFFF) << false;
    QTest::newRow("default constructed is empty") << IDENTIFICATOR() << 0xFFF0 << 0 << 4095 << true;
    QTest::newRow("SetEmpty") << empty << 0xFFF0 << 0 << 4095 << true;
    // SetDefault() yields the all-zero value, which is not empty, unlike the default constructor,
    // which yields 0xFFF0.
    QTest::newRow("SetDefault") << byDefault << 0 << 0 << 0 << false;
    // 77 shifted left by four bits is 1232, and type 9 makes it 1241, or 0x4D9.
    QTest::newRow("SetNumber keeps the type") << renumbered << (77 << 4 | 9) << 9 << 77 << false;
    QTest::newRow("SetType keeps the number") << retyped << (3 << 4 | 8) << 8 << 3 << false;
}

void ConsoleUnitsTest::identifierLayout()
{
    QFETCH(IDENTIFICATOR, id);
    QFETCH(int, value);
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(bool, empty);
    // The casts give both sides the type int, as QCOMPARE needs matching types.
    QCOMPARE(int(id.GetValue()), value);
    QCOMPARE(int(id.GetType()), type);
    QCOMPARE(int(id.GetNumber()), number);
    QCOMPARE(id.IsEmpty(), empty);
}

void ConsoleUnitsTest::identifierKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("predicates");
    QTest::addColumn<int>("typeCon");
    QTest::addColumn<int>("typeRadio");

    // Covers the sixteen values that four type bits can hold. In the last two columns 5 and 2 are
    // the results for kinds without a value of their own. typeCon does not follow the "Con"
    // predicate: types 6 and 13 lack it but still return 3 and 1.
    const struct {
        int type;
        const char* predicates;
        int typeCon;
        int typeRadio;
    } rows[] = {
        {0, "PTC Config TimeServer", 5, 2},
        {1, "Config TimeServer", 5, 2},
        {2, "WS internal Con Config TimeServer", 0, 2},
        {3, "Radio Controller", 5, 0},
        {4, "Radio Controller", 5, 1},
        {5, "Con Controller ExtSingle Ext", 1, 2},
        {6, "Phone", 3, 2},
        {7, "Con Controller Phone", 2, 2},
        {8, "Con Group", 4, 2},
        {9, "VCX Config TimeServer", 5, 2},
        {10, "", 5, 2},
        {11, "", 5, 2},
        {12, "Con Controller ExtMulti Ext", 1, 2},
        {13, "Gateway Session Config TimeServer", 1, 2},
        {14, "", 5, 2},
        {15, "", 5, 2},
    };
    for (const auto& r : rows)
        QTest::addRow("type %d", r.type) << r.type << QString::fromLatin1(r.predicates) << r.typeCon << r.typeRadio;
}

void ConsoleUnitsTest::identifierKinds()
{
    QFETCH(int, type);
    QFETCH(QString, predicates);
    QFETCH(int, typeCon);
    QFETCH(int, typeRadio);
    // The kind alone decides, also for an empty identifier.
    for (const uint16_t number : {uint16_t(0), uint16_t(123), uint16_t(4095)}) {
        // The numbers are the lowest, a middle one and 4095, which marks an empty identifier; the
        // expected results are the same for the three.
        const IDENTIFICATOR id(static_cast<UnitType>(type), number);
        QCOMPARE(TruePredicates(id), predicates);
        QCOMPARE(id.GetTypeCon(), typeCon);
        QCOMPARE(id.GetTypeRadio(), typeRadio);
    }
}

void ConsoleUnitsTest::identifierCompare_data()
{
    QTest::addColumn<IDENTIFICATOR>("a");
    QTest::addColumn<IDENTIFICATOR>("b");
    QTest::addColumn<int>("order");

    // Comparing raw values would give the opposite order: the left side is 0x642 and the right
    // 0x13, yet type 2 sorts before type 3.
    QTest::newRow("type before number") << IDENTIFICATOR(UT_Workstation, 100) << IDENTIFICATOR(UT_RadioPublic, 1)
                                        << -1;
    QTest::newRow("same type, by number") << IDENTIFICATOR(UT_RadioPublic, 2) << IDENTIFICATOR(UT_RadioPublic, 1)
                                          << 1;
    QTest::newRow("equal") << IDENTIFICATOR(UT_Gateway, 7) << IDENTIFICATOR(UT_Gateway, 7) << 0;
    // The left side has type 0 and number 4095. Being empty gives it no special place, so the
    // lower type still puts it first.
    QTest::newRow("empty PTC before monitor 0") << IDENTIFICATOR(0xFFF0) << IDENTIFICATOR(UT_Monitor, 0) << -1;
    QTest::newRow("type 15 last") << IDENTIFICATOR(UT_Reserved15, 0) << IDENTIFICATOR(UT_Gateway, 4095) << 1;
}

void ConsoleUnitsTest::identifierCompare()
{
    QFETCH(IDENTIFICATOR, a);
    QFETCH(IDENTIFICATOR, b);
    QFETCH(int, order);
    QCOMPARE(a.Compare(b), order);
    // Swapping the operands must flip the sign exactly, so Compare has to return -1, 0 or 1 and
    // not just some negative or positive number.
    QCOMPARE(b.Compare(a), -order);
    // The operators must agree with Compare, otherwise sorted containers and equality checks would
    // disagree about the same pair.
    QCOMPARE(a < b, order < 0);
    QCOMPARE(a == b, order == 0);
}

void ConsoleUnitsTest::firmwareText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");   // -1: the whole text
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<quint64>>("numbers");

    const QByteArray fixture = Fixture();
    // Stops before rows are built from an empty text, where indexOf would return -1 and the count
    // row would silently mean "whole text".
    QVERIFY(!fixture.isEmpty());
    const QString name = QStringLiteral("MRC-410 radio controller");
    const QString firmware = QStringLiteral("Firmware 2.4.1");

    QTest::newRow("all eight lines") << fixture << -1 << QStringList{name, firmware, QStringLiteral("B2")}
                                     << QList<quint64>{123456789012ull, 86400, 1234};
    QTest::newRow("count cuts after line 3") << fixture << int(fixture.indexOf("\n\nHardware"))
                                             << QStringList{name, firmware, QString()} << QList<quint64>{0, 0, 1234};
    // Lines that are missing leave their texts empty and their numbers zero, and the text that is
    // there is still returned.
    QTest::newRow("one line") << QByteArray("only a name") << -1
                              << QStringList{QStringLiteral("only a name"), QString(), QString()}
                              << QList<quint64>{0, 0, 0};
    // A null array, which firmwareText() passes on as a null pointer with a count of 0.
    QTest::newRow("nothing") << QByteArray() << -1 << QStringList{QString(), QString(), QString()}
                             << QList<quint64>{0, 0, 0};
    QByteArray notNumbers = fixture;
    // The order of the replacements matters: "1234" is also the start of "123456789012", so the
    // long number has to be gone first. The three stand for a word, a value too large for 64 bits
    // and a negative value, and each must read as 0.
    notNumbers.replace("123456789012", "n/a").replace("86400", "99999999999999999999999").replace("1234", "-5");
    QTest::newRow("not numbers") << notNumbers << -1 << QStringList{name, firmware, QStringLiteral("B2")}
                                 << QList<quint64>{0, 0, 0};
    QByteArray cyrillic = fixture;
    // The three escaped bytes are the UTF-8 form of the numero sign expected in the row's first
    // text.
    cyrillic.replace("MRC-410 radio controller", "Контроллер \xE2\x84\x96 1");
    QTest::newRow("UTF-8 decoded") << cyrillic << -1
                                   << QStringList{QStringLiteral("Контроллер № 1"), firmware, QStringLiteral("B2")}
                                   << QList<quint64>{123456789012ull, 86400, 1234};
}

void ConsoleUnitsTest::firmwareText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QStringList, texts);
    QFETCH(QList<quint64>, numbers);
    // Bytes past the count are there to be ignored.
    const QByteArray buffer = text + QByteArray("\nTRAILING GARBAGE 42");
    // For -1 the length comes from the text alone, not from the buffer, so the appended garbage
    // lies outside the count in this case too.
    const size_t n = count < 0 ? size_t(text.size()) : size_t(count);
    const ControllerInfo info = ParseFirmwareInfo(text.isNull() ? nullptr : buffer.constData(), n);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QStringList{info.text1, info.text2, info.text3}), texts);
    QCOMPARE((QList<quint64>{info.number1, info.number2, info.number3}), numbers);
}

void ConsoleUnitsTest::subConfigurationName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");   // before the zero fill

    // The expected bytes are Windows-1251, with one byte per character: the first letter is 0xCF,
    // and the space and the digit keep their ASCII codes.
    QTest::newRow("Cyrillic") << QStringLiteral("Пульт 1") << QByteArray("\xCF\xF3\xEB\xFC\xF2\x20\x31");
    QTest::newRow("empty") << QString() << QByteArray();
    // U+042F is 0xDF in the same encoding. Of the 300 letters the first 226 are kept, and the call
    // still reports success.
    QTest::newRow("cut at the block") << QString(300, QChar(0x042F)) << QByteArray(226, '\xDF');
}

void ConsoleUnitsTest::subConfigurationName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const SubConfigurationCodec codec;
    QVERIFY(codec.HasCodec());
    SubConfigurationNameBlock block;
    // Filled with a visible letter first, so bytes that Encode leaves alone cannot pass for the
    // required zero fill.
    block.fill('x');
    QVERIFY(codec.Encode(name, block));
    // What follows the name must be zero up to the end of the block; an empty name therefore gives
    // a block of zeros only.
    const QByteArray expected = bytes + QByteArray(int(block.size()) - bytes.size(), '\0');
    QCOMPARE(QByteArray(block.data(), int(block.size())), expected);
}

void ConsoleUnitsTest::subConfigurationNameWithoutCodec()
{
    const SubConfigurationCodec codec(nullptr);
    QVERIFY(!codec.HasCodec());
    SubConfigurationNameBlock block;
    block.fill('x');
    QString error;
    QVERIFY(!codec.Encode(QStringLiteral("Пульт"), block, &error));
    QVERIFY(!error.isEmpty());
    // A failed Encode must leave the caller's block as it was, so the 'x' filling has to survive
    // in full.
    QCOMPARE(QByteArray(block.data(), int(block.size())), QByteArray(int(block.size()), 'x'));
    // The error text is optional: without a place to put it the call must still just return false.
    QVERIFY(!codec.Encode(QStringLiteral("Пульт"), block));
}

void ConsoleUnitsTest::configurationNameBlock_data()
{
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");

    // Longer than the size passed in its row, so reading past the 226 bytes would show as extra
    // letters in the name.
    QByteArray full(300, 'a');
    // The length is given explicitly, because the constructor taking only a pointer would stop at
    // the embedded NUL. The name must be "Conf", without the three letters behind the NUL.
    QTest::newRow("up to the first NUL") << QByteArray("Conf\0igA", 8) << 8 << QStringLiteral("Conf");
    QTest::newRow("a full block holds no NUL") << full << 226 << QString(226, QLatin1Char('a'));
    // Five Cyrillic letters of two bytes each make ten bytes; the eleventh is the literal's own
    // terminator, which ends the name.
    QTest::newRow("UTF-8") << QByteArray("\xD0\xA1\xD1\x85\xD0\xB5\xD0\xBC\xD0\xB0", 11) << 11
                           << QStringLiteral("Схема");
    // A null array turns into a null pointer, and the name must become empty although the size
    // still says 226.
    QTest::newRow("no block") << QByteArray() << 226 << QString();
}

void ConsoleUnitsTest::configurationNameBlock()
{
    QFETCH(QByteArray, memory);
    QFETCH(int, size);
    QFETCH(QString, name);
    ConfigurationName current;
    // Starts with a name in place, so a SetFromBlock that keeps the old value, for instance when
    // there is no block, is noticed.
    current.Set(QStringLiteral("previous"));
    QCOMPARE(current.SetFromBlock(memory.isNull() ? nullptr : memory.constData(), size_t(size)), name);
    QCOMPARE(current.Get(), name);
}

QTEST_GUILESS_MAIN(ConsoleUnitsTest)
#include "tst_consoleunits.moc"
