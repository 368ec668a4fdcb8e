// The address-list editor: its model, the IPv4 editor and the form.

#include "DialogTestRegistry.h"

#include "EditFieldDelegate.h"
#include "IPListForm.h"
#include "IPModel.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

QString Addresses(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("10.0.0.%1;").arg(i);
    return text;
}

// Looks up the form's widgets once, by object name. The form owns them, so this must be built
// after the form and not used once the form is gone.
struct FormParts {
    explicit FormParts(IPListForm* form)
        : states(form->findChild<QTableView*>(QStringLiteral("IPStatesTable"))),
          sounds(form->findChild<QTableView*>(QStringLiteral("IPSoundsTable"))),
          addStates(form->findChild<QPushButton*>(QStringLiteral("addStatesButton"))),
          delStates(form->findChild<QPushButton*>(QStringLiteral("delStatesButton"))),
          addSounds(form->findChild<QPushButton*>(QStringLiteral("addSoundsButton"))),
          ok(form->findChild<QPushButton*>(QStringLiteral("okButton"))),
          cancel(form->findChild<QPushButton*>(QStringLiteral("cancelButton")))
    {
    }
    QTableView* states;
    QTableView* sounds;
    QPushButton* addStates;
    QPushButton* delStates;
    QPushButton* addSounds;
    QPushButton* ok;
    QPushButton* cancel;
};

QStringList VisibleRows(QTableView* table)
{
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            rows << table->model()->index(row, 0).data().toString() + QLatin1Char(' ')
                        + table->model()->index(row, 1).data().toString();
    }
    return rows;
}

void ClickRow(QTableView* table, int row)
{
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // table itself.
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

} // namespace

class IPListTest : public QObject
{
    Q_OBJECT

private slots:
    void modelReturnCodes();
    void modelSignalsAndTester();
    void validator_data();
    void validator();
    void editorCommitsOnlyCompleteAddresses();
    void loadAndOk_data();
    void loadAndOk();
    void emptyRowRefusesOkAndKeepsTexts();
    void okTwiceGivesSameTexts();
    void addAndDeleteRows();
    void cancelKeepsLastAcceptedTexts();
};

// Pins the return codes: 0 for done, 1 for a full list or a row that holds no entry, and 2 from
// DeleteIP when no row has been selected yet.
void IPListTest::modelReturnCodes()
{
    IPModel model;
    // The tester listens to the model's signals and fails the test when the model breaks the rules
    // of QAbstractItemModel.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 10);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.DeleteIP(), 2);
    // The row exists for the view, but the list is still empty, so there is no entry to change.
    QCOMPARE(model.ChangeIP(0, QStringLiteral("1.1.1.1")), 1);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(model.AddIP(QStringLiteral("10.0.0.%1").arg(i)), 0);
    // The eleventh address is refused and the count below stays at ten.
    QCOMPARE(model.AddIP(QStringLiteral("10.0.0.99")), 1);
    QCOMPARE(model.GetQntOfList(), 10);
    // Valid rows are 0 to 9 here, so 10 and -1 test the first value outside at either end.
    QCOMPARE(model.ChangeIP(10, QStringLiteral("x")), 1);
    QCOMPARE(model.ChangeIP(-1, QStringLiteral("x")), 1);
    QCOMPARE(model.ChangeIP(9, QStringLiteral("1.2.3.4")), 0);
    QCOMPARE(model.index(9, 1).data(Qt::EditRole).toString(), QStringLiteral("1.2.3.4"));
    // Column 0 is the row number counted from one, so row 9 shows 10.
    QCOMPARE(model.index(9, 0).data().toInt(), 10);

    // The selected row stays across deletions.
    model.SelectIP(2);
    QCOMPARE(model.DeleteIP(), 0);
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("10.0.0.3"));
    QCOMPARE(model.DeleteIP(), 0);
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("10.0.0.4"));
    model.SelectIP(7);
    QCOMPARE(model.DeleteIP(), 0); // the last of eight
    // Seven entries remain, in rows 0 to 6, but the selection is still 7. That is code 1, unlike
    // the 2 for no selection at all.
    QCOMPARE(model.DeleteIP(), 1); // nothing left at row 7
    QCOMPARE(model.GetQntOfList(), 7);

    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("№"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("IP-адрес"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // Row 8 has a valid index but no entry, so its data is empty; its flags still say editable.
    QVERIFY(!model.index(8, 1).data().isValid());
    QVERIFY(model.flags(model.index(8, 1)) & Qt::ItemIsEditable);
}

void IPListTest::modelSignalsAndTester()
{
    IPModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // rowCountChanged carries the old and the new number of entries, not the fixed row count of
    // the model.
    QSignalSpy counts(&model, &IPModel::rowCountChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.AddIP(QStringLiteral("10.0.0.1"));
    model.AddIP(QStringLiteral("10.0.0.2"));
    model.SelectIP(0);
    model.DeleteIP();
    model.ClearList();
    QCOMPARE(counts.count(), 4);
    // Two adds, one delete and the clearing of the last entry, each as a pair of old and new
    // count.
    const QList<QPair<int, int>> expected = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};
    for (int i = 0; i < counts.count(); ++i)
        QCOMPARE(qMakePair(counts.at(i).at(0).toInt(), counts.at(i).at(1).toInt()), expected.at(i));
    // Adding, deleting and clearing each announce the whole table, from cell (0, 0) to (9, 1), as
    // the rows themselves are never inserted or removed.
    QCOMPARE(changed.count(), 4);
    for (const auto& args : changed) {
        const auto from = args.at(0).value<QModelIndex>();
        const auto to = args.at(1).value<QModelIndex>();
        QVERIFY(from.isValid() && to.isValid());
        QCOMPARE(from, model.index(0, 0));
        QCOMPARE(to, model.index(9, 1));
    }

    changed.clear();
    model.AddIP(QStringLiteral("10.0.0.1"));
    // Drops the signal of the add just made, so that the count below belongs to ChangeIP alone.
    // ChangeIP reports from the address column, as the row number does not change.
    changed.clear();
    model.ChangeIP(0, QStringLiteral("10.0.0.9"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 1));
}

// Intermediate text may still become an address, so the field lets the user type on; Invalid text
// is refused at the key press. The states are kept as int to fit a plain test column.
void IPListTest::validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    const int invalid = QValidator::Invalid;
    const int intermediate = QValidator::Intermediate;
    const int acceptable = QValidator::Acceptable;
    QTest::newRow("address") << "10.0.0.1" << acceptable;
    QTest::newRow("edges") << "0.255.249.199" << acceptable;
    QTest::newRow("leading zeros") << "001.002.003.004" << acceptable;
    QTest::newRow("empty") << "" << intermediate;
    QTest::newRow("partial") << "192.168." << intermediate;
    QTest::newRow("three groups") << "192.168.1" << intermediate;
    // No further typing can repair a group above 255, so this is invalid at once and not
    // intermediate.
    QTest::newRow("over 255") << "256.1.1.1" << invalid;
    QTest::newRow("over 255 last") << "1.1.1.260" << invalid;
    QTest::newRow("four digits") << "1000.1.1.1" << invalid;
    QTest::newRow("fifth group") << "1.2.3.4.5" << invalid;
    QTest::newRow("letters") << "10.0.a.1" << invalid;
    QTest::newRow("blank") << "10.0.0.1 " << invalid;
}

void IPListTest::validator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QTableView view;
    EditFieldDelegate delegate(&view, 0, 0, 0, 0);
    IPModel model;
    // The view is the editor's parent, but the pointer is declared later and so deletes the editor
    // first, which also takes it off the view's list of children.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&view, QStyleOptionViewItem(), model.index(0, 1)));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(edit && edit->validator());
    // validate() takes the cursor position by reference, so it needs a variable.
    int pos = 0;
    QCOMPARE(static_cast<int>(edit->validator()->validate(text, pos)), state);
}

void IPListTest::editorCommitsOnlyCompleteAddresses()
{
    QTableView view;
    IPModel model;
    model.AddIP(QStringLiteral("10.0.0.1"));
    EditFieldDelegate delegate(&view, 0, 0, 0, 0);
    const QModelIndex cell = model.index(0, 1);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&view, QStyleOptionViewItem(), cell));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    delegate.setEditorData(edit, cell);
    QCOMPARE(edit->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(edit->height(), 20);

    // setText() does not consult the validator, so this reaches setModelData as an unfinished
    // address. The delegate must check again itself and leave the old value in the model.
    edit->setText(QStringLiteral("172.16.0."));
    delegate.setModelData(edit, &model, cell);
    QCOMPARE(cell.data().toString(), QStringLiteral("10.0.0.1"));
    edit->setText(QStringLiteral("172.16.0.5"));
    delegate.setModelData(edit, &model, cell);
    QCOMPARE(cell.data().toString(), QStringLiteral("172.16.0.5"));
}

// A row count of -1 stands for one visible row without an address. Such data rows end in a
// refusal, so their expected output texts are not compared.
void IPListTest::loadAndOk_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("sounds");
    QTest::addColumn<int>("statesRows");
    QTest::addColumn<int>("soundsRows");
    QTest::addColumn<bool>("statesAddEnabled");
    QTest::addColumn<QString>("statesOut");
    QTest::addColumn<QString>("soundsOut");
    // A list without entries comes out as a lone semicolon, not as an empty text.
    QTest::newRow("two and none") << "10.0.0.1;10.0.0.2;" << "" << 2 << 0 << true << "10.0.0.1;10.0.0.2;" << ";";
    QTest::newRow("ten") << Addresses(10) << "10.1.1.1;" << 10 << 1 << false << Addresses(10) << "10.1.1.1;";
    // Addresses 11 and 12 are dropped on loading. The sounds text holds one empty entry, so OK is
    // refused although the states are complete.
    QTest::newRow("twelve keeps ten") << Addresses(12) << ";" << 10 << -1 << false << Addresses(10) << "";
    // The last address counts without its semicolon, and the output adds it.
    QTest::newRow("missing final ;") << "10.0.0.1;10.0.0.2" << "10.9.9.9" << 2 << 1 << true
                                     << "10.0.0.1;10.0.0.2;" << "10.9.9.9;";
    QTest::newRow("both empty") << "" << "" << 0 << 0 << true << ";" << ";";
    QTest::newRow("only ;") << ";" << "" << -1 << 0 << true << "" << "";
}

void IPListTest::loadAndOk()
{
    QFETCH(QString, states);
    QFETCH(QString, sounds);
    QFETCH(int, statesRows);
    QFETCH(int, soundsRows);
    QFETCH(bool, statesAddEnabled);
    QFETCH(QString, statesOut);
    QFETCH(QString, soundsOut);

    IPListForm form(nullptr, Qt::FramelessWindowHint);
    FormParts ui(&form);
    form.SetIPLists(states, sounds);
    // -1: one empty row, which OK must refuse.
    QCOMPARE(VisibleRows(ui.states).size(), qAbs(statesRows));
    QCOMPARE(VisibleRows(ui.sounds).size(), qAbs(soundsRows));
    if (statesRows > 0) {
        QCOMPARE(VisibleRows(ui.states).first(), QStringLiteral("1 10.0.0.1"));
        // The part before the blank is the row number, so the last visible row must carry the
        // number of entries.
        QCOMPARE(VisibleRows(ui.states).last().section(QLatin1Char(' '), 0, 0), QString::number(statesRows));
    }
    QCOMPARE(ui.addStates->isEnabled(), statesAddEnabled);
    // Loading selects no row, so there is nothing to delete yet.
    QVERIFY(!ui.delStates->isEnabled());

    form.show();
    // The refusal is recognised by its tool tip, so a tip from an earlier data row is told to go
    // first.
    QToolTip::hideText();
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    // One empty row in either table is enough to refuse both lists.
    const bool refused = statesRows < 0 || soundsRows < 0;
    QCOMPARE(form.isVisible(), refused);
    if (refused) {
        QCOMPARE(QToolTip::text(), QStringLiteral("Необходимо ввести IP-адрес или удалить пустую строку"));
        // This form has not accepted anything yet, so both getters are still empty.
        QVERIFY(form.GetIPStatesList().isEmpty() && form.GetIPSoundsList().isEmpty());
        return;
    }
    QCOMPARE(form.result(), 1);
    QCOMPARE(form.GetIPStatesList(), statesOut);
    QCOMPARE(form.GetIPSoundsList(), soundsOut);
}

void IPListTest::emptyRowRefusesOkAndKeepsTexts()
{
    IPListForm form(nullptr, Qt::FramelessWindowHint);
    FormParts ui(&form);
    form.SetIPLists(QStringLiteral("10.0.0.1;"), QStringLiteral("10.0.0.2;"));
    form.show();
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(form.GetIPStatesList(), QStringLiteral("10.0.0.1;"));

    // A second use with an empty sounds row: the states pass, the sounds do not.
    form.SetIPLists(QStringLiteral("10.0.0.7;"), QStringLiteral(";"));
    form.show();
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(form.GetIPStatesList(), QStringLiteral("10.0.0.1;"));
    QCOMPARE(form.GetIPSoundsList(), QStringLiteral("10.0.0.2;"));

    // Deleting the empty row makes OK pass.
    ClickRow(ui.sounds, 0);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("delSoundsButton")), Qt::LeftButton);
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    QCOMPARE(form.GetIPStatesList(), QStringLiteral("10.0.0.7;"));
    QCOMPARE(form.GetIPSoundsList(), QStringLiteral(";"));
}

// Loading must replace the rows of the round before; if it appended, the second round would give
// six states instead of three.
void IPListTest::okTwiceGivesSameTexts()
{
    IPListForm form(nullptr, Qt::FramelessWindowHint);
    FormParts ui(&form);
    for (int round = 0; round < 2; ++round) {
        form.SetIPLists(Addresses(3), Addresses(2));
        form.show();
        QTest::mouseClick(ui.ok, Qt::LeftButton);
        QCOMPARE(form.result(), 1);
        QCOMPARE(form.GetIPStatesList(), Addresses(3));
        QCOMPARE(form.GetIPSoundsList(), Addresses(2));
    }
}

void IPListTest::addAndDeleteRows()
{
    IPListForm form(nullptr, Qt::FramelessWindowHint);
    FormParts ui(&form);
    // Nine entries leave room for one more, so a single add reaches the limit and switches the add
    // button off.
    form.SetIPLists(Addresses(9), QString());
    form.show();
    QVERIFY(ui.addStates->isEnabled());
    QTest::mouseClick(ui.addStates, Qt::LeftButton);
    QCOMPARE(VisibleRows(ui.states).size(), 10);
    QCOMPARE(VisibleRows(ui.states).last(), QStringLiteral("10 "));
    QVERIFY(!ui.addStates->isEnabled());

    // Delete rows 2 twice: the row that moved into place goes next.
    ClickRow(ui.states, 1);
    QVERIFY(ui.delStates->isEnabled());
    QTest::mouseClick(ui.delStates, Qt::LeftButton);
    QTest::mouseClick(ui.delStates, Qt::LeftButton);
    QCOMPARE(VisibleRows(ui.states).mid(0, 2), (QStringList{"1 10.0.0.1", "2 10.0.0.4"}));
    QCOMPARE(VisibleRows(ui.states).size(), 8);
    QVERIFY(ui.addStates->isEnabled());

    // Fill the new row by editing, then OK.
    QTableView* table = ui.states;
    // Eight rows are left, seven with addresses; the added empty one is the last, at index 7.
    const QModelIndex last = table->model()->index(7, 1);
    table->edit(last);
    // An open cell editor is a child of the viewport, which is where it can be found.
    auto* edit = table->viewport()->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setText(QStringLiteral("192.168.0.10"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    QCOMPARE(last.data().toString(), QStringLiteral("192.168.0.10"));
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    QVERIFY(form.GetIPStatesList().endsWith(QStringLiteral("10.0.0.9;192.168.0.10;")));
    // Accepting also clears the selection, so the next use of the form starts without a chosen
    // row.
    QVERIFY(!table->selectionModel()->hasSelection());

    // Deleting everything disables the delete button.
    form.SetIPLists(QStringLiteral("10.0.0.1;"), QString());
    ClickRow(ui.states, 0);
    QTest::mouseClick(ui.delStates, Qt::LeftButton);
    QVERIFY(VisibleRows(ui.states).isEmpty());
    // The button was enabled by the click on row 0 and must go off again once the list is empty.
    QVERIFY(!ui.delStates->isEnabled());
}

// The first OK accepts one address per list. The four states loaded afterwards are cancelled, so
// both getters must still return the single address.
void IPListTest::cancelKeepsLastAcceptedTexts()
{
    IPListForm form(nullptr, Qt::FramelessWindowHint);
    FormParts ui(&form);
    form.SetIPLists(Addresses(1), Addresses(1));
    form.show();
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    form.SetIPLists(Addresses(4), QString());
    form.show();
    QTest::mouseClick(ui.cancel, Qt::LeftButton);
    QCOMPARE(form.result(), 0);
    QCOMPARE(form.GetIPStatesList(), Addresses(1));
    QCOMPARE(form.GetIPSoundsList(), Addresses(1));
}

// Registration happens while the program starts, so main() runs this class without naming it.
TARVIK_DIALOG_TEST(IPListTest);

#include "tst_iplist.moc"
