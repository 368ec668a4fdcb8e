// What start-up gives every program of the interface: the bundled font faces
// and Qt's own texts in Russian. main() has prepared the application already.

#include "DialogTestRegistry.h"
#include "applicationsetup.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void bundledFaces_data();
    void bundledFaces();
    void registeringTwiceAddsNothing();
    void qtTextsInRussian_data();
    void qtTextsInRussian();
    void qtFileDialogInRussian();
};

void StartupTest::bundledFaces_data()
{
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << int(QFont::Normal);
    QTest::newRow("medium") << int(QFont::Medium);
    QTest::newRow("bold") << int(QFont::Bold);
}

// Each weight resolves to a real face of the family, not to a substitute or
// to a face emboldened by the painter.
void StartupTest::bundledFaces()
{
    QFETCH(int, weight);
    QFont font(QString::fromLatin1(ApplicationSetup::kFontFamily));
    font.setPixelSize(12);
    font.setWeight(weight);
    const QFontInfo info(font);
    QCOMPARE(info.family(), QString::fromLatin1(ApplicationSetup::kFontFamily));
    QCOMPARE(info.weight(), weight);
    QVERIFY(info.exactMatch());
    const QStringList styles = QFontDatabase().styles(QString::fromLatin1(ApplicationSetup::kFontFamily));
    QVERIFY2(styles.size() >= 3, qPrintable(styles.join(", ")));
}

void StartupTest::registeringTwiceAddsNothing()
{
    const int families = QFontDatabase().families().size();
    QCOMPARE(ApplicationSetup::RegisterBundledFonts(), 3);
    QCOMPARE(QFontDatabase().families().size(), families);
}

void StartupTest::qtTextsInRussian_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    // The overwrite question of the export's save dialog and texts of the
    // file dialogs of import and export.
    QTest::newRow("overwrite") << "QFileDialog" << "%1 already exists.\nDo you want to replace it?";
    QTest::newRow("look in") << "QFileDialog" << "Look in:";
    QTest::newRow("file name") << "QFileDialog" << "File &name:";
    QTest::newRow("open") << "QFileDialog" << "&Open";
    QTest::newRow("cancel") << "QPlatformTheme" << "Cancel";
}

void StartupTest::qtTextsInRussian()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    const QString shown = QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData());
    QVERIFY2(shown != source, qPrintable(source));
    QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(shown));
}

// Qt's own dialog as the zip commands show it.
void StartupTest::qtFileDialogInRussian()
{
    QFileDialog dialog(nullptr, QStringLiteral("Импорт"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(lookIn->text().contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(lookIn->text()));
}

TARVIK_DIALOG_TEST(StartupTest);

#include "tst_startup.moc"
