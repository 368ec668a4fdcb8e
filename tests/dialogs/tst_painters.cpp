// The row painters and the header view, sampled at a few pixels.

#include "DialogTestRegistry.h"

#include "HeaderView.h"
#include "IPListForm.h"
#include "TableDelegate.h"
#include "TreeDelegate.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Checks what the table and tree delegates, the address form and the header view draw, by
// comparing single pixels of rendered images with fixed colours. Tests of one cell take an index
// from Rows and let PaintCell render it into a bare image, where FirstTextColumn looks for text
// and SameAsImage for an icon. Tests of whole widgets show the widget, send mouse events straight
// to its viewport and grab the result. A background sample has to miss the glyphs, or it would
// read a text colour.
const QColor kSelected(0, 113, 189);
const QColor kHovered(200, 230, 225);
const QColor kNormal(255, 255, 255);
// Equal in all three channels like text, but 224 lies above the limit of 200 in FirstTextColumn,
// so a disabled background is not taken for a glyph.
const QColor kDisabled(224, 224, 224);
const QColor kBorder(160, 185, 225);

// Paints one cell of the given size with the delegate into an image.
QImage PaintCell(const QStyledItemDelegate& delegate, const QModelIndex& index, QStyle::State state,
                 QSize size = QSize(200, 20), QPoint at = QPoint(0, 0))
{
    // The image ends at the cell's lower right corner: a 200 by 20 cell at (60, 20) gives 260 by
    // 40 pixels, with the cell's last column at x 259. What lies left of and above the cell is
    // margin, where stray painting shows.
    QImage image(at.x() + size.width(), at.y() + size.height(), QImage::Format_RGB32);
    // Black is none of the expected backgrounds, so a pixel that is still black was not painted.
    // It also passes for dark text, which is why FirstTextColumn must be given a range inside the
    // cell.
    image.fill(Qt::black);
    QPainter painter(&image);
    // No widget is set in the option, so the delegate has only the rectangle, the state and the
    // index to work from.
    QStyleOptionViewItem option;
    option.rect = QRect(at, size);
    option.state = state;
    delegate.paint(&painter, option, index);
    return image;
}

// Leftmost column in [from, to) of the cell's rows that holds a neutral grey
// pixel (text, antialiased), -1 when none. Coloured pixels do not count.
int FirstTextColumn(const QImage& image, int from, int to, int top = 0, int height = 20)
{
    // Columns form the outer loop, so the first hit is the leftmost one whatever its row. The
    // caller ends the range at 197 of a 200 pixel cell to stay clear of the two border columns.
    for (int x = from; x < to; ++x)
        for (int y = top; y < top + height; ++y) {
            const QColor c(image.pixel(x, y));
            if (c.red() == c.green() && c.green() == c.blue() && c.red() < 200)
                return x;
        }
    return -1;
}

// Tells whether the picture was drawn with its top left corner at the given point. Only fully
// opaque pixels are compared, because translucent edge pixels blend with whatever lies below; the
// mask drops the alpha byte. A picture that failed to load has no pixels, so the count of opaque
// ones stays 0 and the result is false instead of an empty success.
bool SameAsImage(const QImage& painted, QPoint at, const QImage& picture)
{
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            ++opaque;
            if ((painted.pixel(at.x() + x, at.y() + y) & 0xffffff) != (want & 0xffffff))
                return false;
        }
    return opaque > 0;
}

// A model whose cells all hold text, the same in each column of a row. The model owns the items.
// Tests declare it before the view, so the view is destroyed first and does not outlive its model.
struct Rows {
    Rows(int rows, int columns) : model(rows, columns)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("Строка %1").arg(r)));
    }
    QStandardItemModel model;
};

// Runs the event loop until what is queued now, and what that queues in
// turn, has been handled: `passes` calls, each queued by the one before.
// The update requests a widget posts come after the calls queued with them,
// so each pass also paints what was asked for before it.
void QueuePass(const std::shared_ptr<int>& left)
{
    // With 3 passes the counter goes 3, 2, 1, 0 and the call that reaches 0 queues nothing more.
    // The lambda holds its own share of the counter, so a call still queued when RunQueue gives up
    // after 5000 ms has a valid number to decrement.
    QMetaObject::invokeMethod(
        qApp, [left] {
            if (--*left > 0)
                QueuePass(left);
        },
        Qt::QueuedConnection);
}

bool RunQueue(int passes)
{
    auto left = std::make_shared<int>(passes);
    QueuePass(left);
    return QTest::qWaitFor([&] { return *left == 0; }, 5000);
}

// Counts the paint events of the object it is installed on. The filter returns false, so the
// events go on to the widget and painting is not disturbed.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// QTest runs the private slots in order and feeds each one from the slot of the same name with
// _data added, once per row. Renaming one of a pair breaks the link between them.
class PaintersTest : public QObject
{
    Q_OBJECT

private slots:
    void tableStates_data();
    void tableStates();
    void tableIcons_data();
    void tableIcons();
    void treeBand_data();
    void treeBand();
    void hoverHighlightsWholeRow();
    void parkedCursorPaintsOnlyAHandful();
    void addressTableHover();
    void headerPicture();
};

// The state travels as an int because the flags are combined here and turned back into
// QStyle::State by the test. Only the normal row expects a border; in the others the background
// runs to the cell's right edge.
void PaintersTest::tableStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("border");
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("normal") << enabled << kNormal << true;
    QTest::newRow("selected") << (enabled | QStyle::State_Selected) << kSelected << false;
    QTest::newRow("hovered") << (enabled | QStyle::State_MouseOver) << kHovered << false;
    QTest::newRow("disabled") << int(QStyle::State_None) << kDisabled << false;
}

void PaintersTest::tableStates()
{
    QFETCH(int, state);
    QFETCH(QColor, background);
    QFETCH(bool, border);
    Rows rows(1, 2);
    TableDelegate delegate(TT_WorkingSet, nullptr);
    // Column 1 is used because its text starts 4 pixels in, without the room column 0 keeps for an
    // icon.
    const QImage cell = PaintCell(delegate, rows.model.index(0, 1), QStyle::State(state));
    QCOMPARE(QColor(cell.pixel(150, 10)), background);
    QCOMPARE(QColor(cell.pixel(199, 10)), border ? kBorder : background);
    // The border is two pixels wide: in a 200 pixel cell it takes x 198 and 199, and 197 is
    // background again.
    QCOMPARE(QColor(cell.pixel(198, 10)), border ? kBorder : background);
    QCOMPARE(QColor(cell.pixel(197, 10)), background);
    const int text = FirstTextColumn(cell, 0, 197);
    if (state & QStyle::State_Selected) {
        QCOMPARE(text, -1); // white text on blue, no dark text
    } else {
        // The first dark column depends on the font engine's side bearing of
        // the first glyph (a pixel further under Windows' engine).
        QVERIFY2(text >= 4 && text <= 8, qPrintable(QString::number(text)));
    }
}

void PaintersTest::tableIcons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("image");
    QTest::newRow("active configuration") << 0 << true << ":/mainwindow/resources/config_active.svg";
    QTest::newRow("configuration") << 0 << false << ":/mainwindow/resources/config.svg";
    QTest::newRow("blocked user") << 1 << true << ":/mainwindow/resources/user_blocked_16.svg";
    QTest::newRow("available user") << 1 << false << ":/mainwindow/resources/user_available_16.svg";
    QTest::newRow("other type") << 7 << true << "";
}

// The icon is chosen by the delegate's table type together with the flag under DecorationRole.
// Type 7 has the flag set and must still show no icon.
void PaintersTest::tableIcons()
{
    QFETCH(int, type);
    QFETCH(bool, flag);
    QFETCH(QString, image);
    Rows rows(1, 2);
    rows.model.setData(rows.model.index(0, 0), flag, Qt::DecorationRole);
    TableDelegate delegate(static_cast<TableType>(type), nullptr);
    const QPoint at(30, 40); // the icon follows the cell, not the view
    const QImage cell = PaintCell(delegate, rows.model.index(0, 0), QStyle::State_Enabled, QSize(200, 20), at);
    if (image.isEmpty()) {
        // Walks the middle row of the 20 pixel icon area, so that a partly drawn icon is noticed
        // as well.
        for (int x = at.x(); x < at.x() + 20; ++x)
            QCOMPARE(QColor(cell.pixel(x, at.y() + 10)), kNormal);
    } else {
        QVERIFY(SameAsImage(cell, at, QImage(image)));
    }
    // Names start 24 pixels right of the cell's left edge, with or without an icon.
    const int text = FirstTextColumn(cell, at.x() + 20, at.x() + 197, at.y());
    // The search began at 20, past the icon, whose own grey pixels could pass for text. With the
    // cell at x 30 the first dark column must be 54 to 57.
    QVERIFY2(text >= at.x() + 24 && text < at.x() + 28, qPrintable(QString::number(text - at.x())));

    // Column 1 has no icon and its text starts 4 pixels in.
    const QImage second = PaintCell(delegate, rows.model.index(0, 1), QStyle::State_Enabled);
    const int secondText = FirstTextColumn(second, 0, 197);
    QVERIFY(secondText >= 4 && secondText < 8);
}

void PaintersTest::treeBand_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("image");
    QTest::newRow("project") << 0 << "";
    QTest::newRow("set") << 1 << "";
    QTest::newRow("active") << 2 << ":/mainwindow/resources/config_active.svg";
    QTest::newRow("inactive") << 3 << ":/mainwindow/resources/config.svg";
}

// The icon of a tree row is drawn outside the cell's own rectangle, in the 20 pixels to its left,
// so the cell is placed at x 60 to leave room for it. Kinds 0 and 1 must leave that band alone.
void PaintersTest::treeBand()
{
    QFETCH(int, kind);
    QFETCH(QString, image);
    Rows rows(1, 1);
    rows.model.setData(rows.model.index(0, 0), kind, Qt::DecorationRole);
    TreeDelegate delegate;
    // A third-level cell at x 60 of a view; the band lies left of it, at x 40..59.
    const QPoint at(60, 20);
    const QImage painted = PaintCell(delegate, rows.model.index(0, 0), QStyle::State_Enabled, QSize(200, 20), at);
    if (image.isEmpty())
        QCOMPARE(QColor(painted.pixel(50, 30)), QColor(Qt::black)); // untouched
    else
        QVERIFY(SameAsImage(painted, QPoint(40, 20), QImage(image)));
    QCOMPARE(QColor(painted.pixel(150, 30)), kNormal);
    QCOMPARE(QColor(painted.pixel(259, 30)), kBorder);

    const QImage selected = PaintCell(delegate, rows.model.index(0, 0),
                                      QStyle::State_Enabled | QStyle::State_Selected, QSize(200, 20), at);
    QCOMPARE(QColor(selected.pixel(150, 30)), kSelected);
    // A selected row has no border: x 259, the border column above, now shows the selection
    // colour.
    QCOMPARE(QColor(selected.pixel(259, 30)), kSelected);
    // Disabled items look like enabled ones.
    const QImage disabled = PaintCell(delegate, rows.model.index(0, 0), QStyle::State_None, QSize(200, 20), at);
    QCOMPARE(QColor(disabled.pixel(150, 30)), kNormal);
}

// The mouse event goes to the last column of row 2, yet all three columns must change while row 1
// stays normal. Samples lie 30 pixels right of each cell's middle to miss the text.
void PaintersTest::hoverHighlightsWholeRow()
{
    Rows rows(4, 3);
    QTableView view;
    view.setModel(&rows.model);
    // setItemDelegate does not take ownership, so the view is passed as the parent that deletes
    // the delegate.
    view.setItemDelegate(new TableDelegate(TT_WorkingSet, &view));
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(20);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect target = view.visualRect(rows.model.index(2, 2));
    QMouseEvent move(QEvent::MouseMove, target.center(), view.viewport()->mapToGlobal(target.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    for (int column = 0; column < 3; ++column) {
        const QRect cell = view.visualRect(rows.model.index(2, column));
        QCOMPARE(QColor(shot.pixel(cell.left() + cell.width() / 2 + 30, cell.center().y())), kHovered);
        const QRect other = view.visualRect(rows.model.index(1, column));
        QCOMPARE(QColor(shot.pixel(other.left() + other.width() / 2 + 30, other.center().y())), kNormal);
    }

    // Leaving the view clears it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    QApplication::processEvents();
    const QImage after = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(rows.model.index(2, 0));
    QCOMPARE(QColor(after.pixel(cell.center().x() + 30, cell.center().y())), kNormal);
}

void PaintersTest::parkedCursorPaintsOnlyAHandful()
{
    Rows rows(5, 2);
    QTableView view;
    view.setModel(&rows.model);
    view.setItemDelegate(new TableDelegate(TT_Users, &view));
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Lets the paints caused by showing the view finish before counting starts; otherwise they
    // would use up the allowance.
    QVERIFY(RunQueue(3));

    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    const QPoint park = view.visualRect(rows.model.index(1, 1)).center();
    // The real pointer is moved to the same spot as the event sent below, so code asking for the
    // cursor position and code reading the event get the same answer.
    QCursor::setPos(view.viewport()->mapToGlobal(park));
    QMouseEvent move(QEvent::MouseMove, park, view.viewport()->mapToGlobal(park), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // A view that repaints itself from its paint would go on painting here.
    QVERIFY(RunQueue(10));
    // The ten passes above would give an endlessly repainting view about ten paints, well over the
    // 3 allowed for the hover change itself.
    QVERIFY2(counter.paints <= 3, qPrintable(QString::number(counter.paints)));
}

// Hovering the address in row 1 must also colour the number beside it. The samples sit near the
// cell edges, 3 pixels from the left and 10 from the right, away from the text.
void PaintersTest::addressTableHover()
{
    IPListForm form(nullptr, Qt::FramelessWindowHint);
    form.SetIPLists(QStringLiteral("10.0.0.1;10.0.0.2;10.0.0.3;"), QString());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* table = form.findChild<QTableView*>(QStringLiteral("IPStatesTable"));
    const QRect number = table->visualRect(table->model()->index(1, 0));
    const QRect address = table->visualRect(table->model()->index(1, 1));
    QMouseEvent move(QEvent::MouseMove, address.center(), table->viewport()->mapToGlobal(address.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    QApplication::processEvents();
    const QImage shot = table->viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(number.left() + 3, number.center().y())), kHovered);
    QCOMPARE(QColor(shot.pixel(address.right() - 10, address.center().y())), kHovered);
    // Unhovered address cells use the light grey of the address lists; lines frame each cell.
    const QRect first = table->visualRect(table->model()->index(0, 1));
    QCOMPARE(QColor(shot.pixel(first.right() - 10, first.center().y())), QColor(242, 242, 242));
    QCOMPARE(QColor(shot.pixel(first.right() - 10, first.top())), QColor(179, 179, 179));
    QCOMPARE(QColor(shot.pixel(first.right() - 10, first.bottom())), QColor(255, 255, 255));
    QCOMPARE(QColor(shot.pixel(first.right(), first.center().y())), kBorder);
    QCOMPARE(QColor(shot.pixel(first.left(), first.center().y())), QColor(179, 179, 179));
}

void PaintersTest::headerPicture()
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Учетная запись"), QStringLiteral("Описание")});
    QTableView view;
    view.setModel(&model);
    auto* header = new HeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = header->viewport()->grab().toImage();
    // The picture is expected in the corner of the header's viewport, over the first section, at
    // its own size.
    QVERIFY(SameAsImage(shot, QPoint(0, 0), QImage(QStringLiteral(":/mainwindow/resources/autorization_options_20.svg"))));
}

TARVIK_DIALOG_TEST(PaintersTest);

#include "tst_painters.moc"
