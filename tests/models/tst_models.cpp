// The repository tree, the working-set table and the user list: the merge of
// each kind of reply, announced exactly (QAbstractItemModelTester in fatal
// mode watches every model), the verdicts of the Can* checks and the roles.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include "tablemodel.h"
#include "treemodel.h"
#include "userdata.h"
#include "usertablemodel.h"

namespace {

using Owned = MirelServerItem::Owned;

// The rest of the GUID is zero. Setting last changes the final byte alone, which lets a test tell
// a full comparison from one that stops early.
_GUID Guid(uint32_t n, uint8_t last = 0)
{
    _GUID g{};
    g.Data1 = n;
    g.Data4[7] = last;
    return g;
}

// A received tree, written the way the window builds it from a reply.
struct Cfg {
    uint32_t id;
    const char* name;
    // The default lets the tables below name just the active configurations, as in {2, "C2"}.
    bool active = false;
};
struct Set {
    uint32_t id;
    const char* name;
    std::vector<Cfg> configs;
};
struct Proj {
    uint32_t id;
    const char* name;
    std::vector<Set> sets;
};

// The GUID is derived from the three ids: project 1, set 10, configuration 3 gives 1010003. Two
// calls with the same ids make the same identity whatever the name, which is how the tests express
// a rename. Set and configuration ids must stay below 1000, or different items could share a GUID.
// The parent is only passed to the constructor; adopting the item is left to the caller.
Owned MakeItem(MSIType type, MirelServerItem* parent, uint32_t pid, uint32_t sid, uint32_t cid, const char* name)
{
    auto item = std::make_unique<MirelServerItem>(type, parent);
    item->projectId = pid;
    item->setId = sid;
    item->configId = cid;
    item->guid = Guid(pid * 1000000 + sid * 1000 + cid);
    item->SetName(name);
    item->SetDescription(std::string(name) + " desc");
    return item;
}

// Builds from the outside in, giving each child its parent's raw address, then hands ownership
// inward to outward. Moving a unique_ptr does not move the item, so those addresses stay good.
Owned MakeProject(MirelServerItem* root, const Proj& p)
{
    Owned pi = MakeItem(MSI_PROJECT, root, p.id, 0, 0, p.name);
    for (const Set& s : p.sets) {
        Owned si = MakeItem(MSI_SET, pi.get(), p.id, s.id, 0, s.name);
        for (const Cfg& c : s.configs) {
            Owned ci = MakeItem(MSI_CONFIG, si.get(), p.id, s.id, c.id, c.name);
            ci->active = c.active;
            si->AdoptChild(std::move(ci));
        }
        pi->AdoptChild(std::move(si));
    }
    return pi;
}

// Plays one complete reply into the model. Each project is first looked up and then handed over
// with the result of that lookup, and projects absent from the list leave the model.
void Refresh(TreeModel& model, const std::vector<Proj>& projects)
{
    model.BeginUpdate();
    for (const Proj& p : projects) {
        Owned x = MakeProject(model.RootItem(), p);
        // Both outputs start afresh for each project, so a change found in one is not carried over
        // to the next.
        int row = -1;
        bool changed = false;
        // This must come before the move below, which empties x. The lookup itself may already
        // take over changed texts and active marks, which changed reports.
        const MSIFind found = model.FindProject(*x, row, changed);
        model.AddParent(std::move(x), found, row, changed);
    }
    // Until this call a project not yet seen could still arrive, so it is only here that the
    // missing ones can be known.
    model.FinishUpdate();
}

// Returns a single set holding the configurations, taken out of a temporary project that dies at
// the end of the statement. Project and set ids are 0, so the GUID number equals the configuration
// id: W4 gets 4.
Owned WorkingSet(const std::vector<Cfg>& configs)
{
    auto sets = MakeProject(nullptr, Proj{0, "", {Set{0, "", configs}}})->TakeChildren();
    return std::move(sets.front());
}

// Every structural announcement of a model, in order, as text.
struct Recorder {
    // The lambdas capture this and are connected without a context object, so the model must not
    // signal after the recorder is gone. The tests declare the recorder after the model and make
    // no change once it is destroyed.
    explicit Recorder(QAbstractItemModel* m) : model(m)
    {
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex& p, int f, int l) {
            log << QString("ins %1 %2-%3").arg(Path(p)).arg(f).arg(l);
        });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex& p, int f, int l) {
            log << QString("rem %1 %2-%3").arg(Path(p)).arg(f).arg(l);
        });
        // A failed check in here leaves just the lambda: the test is marked as failed, the entry
        // is not logged, and the test body goes on.
        QObject::connect(m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            QVERIFY(a.isValid() && b.isValid());
            QCOMPARE(a.parent(), b.parent());
            log << QString("chg %1 %2-%3").arg(Path(a.parent())).arg(a.row()).arg(b.row());
        });
        QObject::connect(m, &QAbstractItemModel::modelReset, [this] { log << "reset"; });
        QObject::connect(m, &QAbstractItemModel::layoutChanged, [this] { log << "layout"; });
    }
    // Climbs from the index to the root, putting each row in front. The first set of the first
    // project gives "/0/0"; an invalid index, meaning the root, gives "/".
    static QString Path(QModelIndex i)
    {
        QStringList rows;
        for (; i.isValid(); i = i.parent())
            rows.prepend(QString::number(i.row()));
        return "/" + rows.join('/');
    }
    QAbstractItemModel* model;
    QStringList log;
};

// Goes to the wanted column of the same row, so callers can pass an index of column 0: column 0
// holds the name and column 1 the description.
QString Text(const QModelIndex& i, int column = 0)
{
    return i.sibling(i.row(), column).data().toString();
}

// The shape matters to the tests: S10 has three configurations with C1 active, while S11 has a
// single one, which the deletion check needs. Changing rows here shifts the paths and row numbers
// expected below.
const std::vector<Proj> kBase = {
    {1, "P1", {{10, "S10", {{1, "C1", true}, {2, "C2"}, {3, "C3"}}}, {11, "S11", {{4, "C4"}}}}},
    {2, "P2", {{20, "S20", {{5, "C5"}}}}},
};

}  // namespace

// Qt Test runs the private slots in the order declared; a slot named with the suffix _data
// supplies the rows for the test of the same name. Each test builds its own models, so none
// depends on another.
class ModelsTest : public QObject {
    Q_OBJECT

private slots:
    void itemIdentityAndTexts();
    void itemOwnership();
    void itemFindTakesBothChanges();

    void treeFirstFill();
    void treeMergeCases_data();
    void treeMergeCases();
    void treeUnchangedKeepsEverything();
    void treeRenameAndActivateTogether();
    void treeProjectRemovedClearsSelection();
    void treeLargeSetReorderedOrDuplicated();
    void treeChecks_data();
    void treeChecks();
    void treeDataAndHeaders();

    void tableMerge();
    void tableChecksAndData();

    void userRoles_data();
    void userRoles();
    void userBadRows();
    void userModelFollowsStore();
};

void ModelsTest::itemIdentityAndTexts()
{
    MirelServerItem a(MSI_CONFIG, nullptr), b(MSI_CONFIG, nullptr);
    a.guid = b.guid = Guid(7);
    // Equality starts from the GUID. Names and the active mark are compared between items of the
    // same identity.
    QCOMPARE(a.IsEqual(b), int(MSIE_SAME));
    b.guid.Data4[7] = 1;  // differs in the last four bytes only
    QCOMPARE(a.IsEqual(b), int(MSIE_DIFFERENT));
    b.guid = a.guid;
    b.SetName("x");
    QCOMPARE(a.IsEqual(b), int(MSIE_NAMES));
    b.active = true;
    // The names still differ at this point, so the active mark takes precedence over a name
    // difference when both are present.
    QCOMPARE(a.IsEqual(b), int(MSIE_ACTIVE));

    // A name that fills its field shows all 240 bytes and nothing after it.
    std::memset(a.name, 'n', sizeof a.name);
    // The name has just been filled to its last byte without a terminator; the description is set
    // so that a read running past the name would have something to show.
    a.SetDescription("d");
    QCOMPARE(a.data(0).toString(), QString(240, 'n'));
    QCOMPARE(a.data(1).toString(), QString("d"));
    QVERIFY(!a.data(2).isValid());

    // Texts are cut at the last whole UTF-8 character within the field.
    const std::string cyr = QString(130, QChar(0x0416)).toStdString();  // 260 bytes
    // Each character takes 2 bytes, so 130 of them need 260. The field holds 240, which leaves
    // exactly 120 characters.
    a.SetName(cyr);
    QCOMPARE(a.Name(), QString(120, QChar(0x0416)));
}

void ModelsTest::itemOwnership()
{
    MirelServerItem parent(MSI_SET, nullptr);
    Owned c1 = MakeItem(MSI_CONFIG, &parent, 1, 1, 1, "a");
    // The raw address is kept because a successful append empties c1; it later shows that merges
    // reach the same object.
    MirelServerItem* raw = c1.get();
    QCOMPARE(parent.appendChild(c1), 1);
    QVERIFY(!c1);  // adopted
    QCOMPARE(raw->row(), 0);

    Owned same = MakeItem(MSI_CONFIG, &parent, 1, 1, 1, "a");
    // The result tells whether anything changed, not whether the item was adopted: 0 for an
    // identical item, 1 for a new one or a merged difference.
    QCOMPARE(parent.appendChild(same), 0);  // identical, nothing differed
    QVERIFY(same);                           // stays with the caller
    same->SetName("renamed");
    same->active = true;
    // The child with this GUID takes over the name and the active mark. The argument is not
    // adopted, so the caller still owns it and the child count stays 1.
    QCOMPARE(parent.appendChild(same), 1);
    QVERIFY(same);
    QCOMPARE(raw->Name(), QString("renamed"));
    QVERIFY(raw->active);
    QCOMPARE(parent.childCount(), 1);

    QVERIFY(!parent.child(1));
    QVERIFY(!parent.child(-1));
    // With one child present, position 5 is refused rather than clamped; position 0 is accepted
    // and pushes the old child to row 1.
    QVERIFY(!parent.InsertChild(MakeItem(MSI_CONFIG, &parent, 1, 1, 2, "b"), 5));
    QVERIFY(parent.InsertChild(MakeItem(MSI_CONFIG, &parent, 1, 1, 2, "b"), 0));
    QCOMPARE(raw->row(), 1);
    // A row out of range is ignored and the children are left as they were.
    parent.RemoveChild(7);
    QCOMPARE(parent.childCount(), 2);
    MirelServerItem stranger(MSI_CONFIG, &parent);  // not among the children
    // Having a parent pointer is not enough: the row is that of the item among the parent's
    // children, and -1 if it is not there.
    QCOMPARE(stranger.row(), -1);
    parent.RemoveChild(0);
    QCOMPARE(raw->row(), 0);
}

void ModelsTest::itemFindTakesBothChanges()
{
    MirelServerItem root(MSI_ROOT, nullptr);
    Owned p = MakeProject(&root, kBase[0]);
    root.AdoptChild(std::move(p));

    // A second tree with the same GUIDs stands for the next reply. Its C2 is then altered in both
    // name and active mark, to see that neither hides the other.
    Owned x = MakeProject(&root, kBase[0]);
    x->child(0)->child(1)->SetName("C2 new");
    x->child(0)->child(1)->active = true;
    int row = -1;
    bool changed = false;
    // Find also merges. Differences in text or active mark still count as equal and are copied
    // into the tree while it searches, with changed set to report them.
    QCOMPARE(root.Find(*x, row, changed), MSIF_EQUAL);
    QCOMPARE(row, 0);
    QVERIFY(changed);
    const MirelServerItem* c2 = root.child(0)->child(0)->child(1);
    QCOMPARE(c2->Name(), QString("C2 new"));
    QVERIFY(c2->active);

    // An extra configuration makes the sets of children differ, so the answer becomes
    // MSIF_CHILDREN, although the project itself is still found.
    x->child(0)->AdoptChild(MakeItem(MSI_CONFIG, nullptr, 1, 10, 9, "C9"));
    changed = false;
    QCOMPARE(root.Find(*x, row, changed), MSIF_CHILDREN);
    Owned other = MakeItem(MSI_PROJECT, &root, 9, 0, 0, "P9");
    QCOMPARE(root.Find(*other, row, changed), MSIF_NOT_FOUND);
}

void ModelsTest::treeFirstFill()
{
    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Recorder rec(&model);
    Refresh(model, kBase);
    // A new project arrives with its subtree already in place, so a single insertion is announced
    // for it and none for its sets and configurations.
    QCOMPARE(rec.log, QStringList({"ins / 0-0", "ins / 1-1"}));
    QCOMPARE(model.rowCount(), 2);
    // An index is reached level by level: the inner call gives P1, the outer one its first set.
    const QModelIndex s10 = model.index(0, 0, model.index(0, 0));
    QCOMPARE(Text(s10), QString("S10"));
    QCOMPARE(model.rowCount(s10), 3);
    QCOMPARE(Text(model.index(2, 0, s10)), QString("C3"));
    QCOMPARE(Text(model.index(2, 0, s10), 1), QString("C3 desc"));
}

// Each case changes the base repository in one way and lists the
// announcements the refresh must make, in order.
void ModelsTest::treeMergeCases_data()
{
    QTest::addColumn<int>("which");
    // The strings follow the Recorder format: kind, path of the parent, first and last row. "chg
    // /0/0 1-1" is thus row 1 under P1, S10.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("configsOfS10");

    QTest::newRow("unchanged") << 0 << QStringList() << QStringList({"C1", "C2", "C3"});
    QTest::newRow("rename") << 1 << QStringList({"chg /0/0 1-1"}) << QStringList({"C1", "C2 new", "C3"});
    // Moving the active mark touches two rows: the one that loses it and the one that gains it.
    // Each is announced on its own, and the unchanged row between them is left out.
    QTest::newRow("active moved") << 2 << QStringList({"chg /0/0 0-0", "chg /0/0 2-2"})
                                  << QStringList({"C1", "C2", "C3"});
    // Same count: the new one goes to the end, then the old one leaves.
    QTest::newRow("set gains and loses") << 3 << QStringList({"ins /0/0 3-3", "rem /0/0 1-1"})
                                         << QStringList({"C1", "C3", "C7"});
    QTest::newRow("new project") << 4 << QStringList({"ins / 2-2"}) << QStringList({"C1", "C2", "C3"});
    // The project's own row is announced before the row of its set, each under its own parent.
    QTest::newRow("set renamed, project texts") << 5 << QStringList({"chg / 0-0", "chg /0 1-1"})
                                                << QStringList({"C1", "C2", "C3"});
    QTest::newRow("set removed") << 6 << QStringList({"rem /0 1-1"}) << QStringList({"C1", "C2", "C3"});
}

void ModelsTest::treeMergeCases()
{
    QFETCH(int, which);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, configsOfS10);

    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Refresh(model, kBase);

    // Persistent indexes on every configuration that stays.
    const QModelIndex s10 = model.index(0, 0, model.index(0, 0));
    // Persistent indexes follow their rows through insertions and removals and turn invalid when
    // the row is removed, so they show whether the merge kept the items or rebuilt them.
    QPersistentModelIndex c1(model.index(0, 0, s10)), c2(model.index(1, 0, s10)), c3(model.index(2, 0, s10));
    QPersistentModelIndex c5(model.index(0, 0, model.index(0, 0, model.index(1, 0))));
    // The address of the item behind C1, to be compared after the refresh; an equal text alone
    // would not prove that the object was kept.
    const void* c1Item = c1.internalPointer();

    std::vector<Proj> next = kBase;
    // A reference into next. Case 4 appends a project, which may reallocate the vector and
    // invalidate it, so it must not be used after the switch.
    auto& s10cfg = next[0].sets[0].configs;
    switch (which) {
    case 1: s10cfg[1].name = "C2 new"; break;
    case 2: s10cfg[0].active = false; s10cfg[2].active = true; break;
    // Removes C2 and appends C7, so the count stays at 3; a merge that compared only counts would
    // miss this change.
    case 3: s10cfg.erase(s10cfg.begin() + 1); s10cfg.push_back({7, "C7"}); break;
    case 4: next.push_back({3, "P3", {{30, "S30", {{8, "C8"}}}}}); break;
    case 5: next[0].name = "P1 new"; next[0].sets[1].name = "S11 new"; break;
    case 6: next[0].sets.pop_back(); break;
    }
    // Attached after the first fill, so the log holds just the announcements of the second
    // refresh.
    Recorder rec(&model);
    Refresh(model, next);
    QCOMPARE(rec.log, expected);

    QStringList shown;
    // s10 is an ordinary index from before the refresh. It can still be used because in each case
    // S10 stays the first set of the first project.
    for (int r = 0; r < model.rowCount(s10); ++r)
        shown << Text(model.index(r, 0, s10));
    QCOMPARE(shown, configsOfS10);

    // Items that stay keep their index and their object.
    QVERIFY(c1.isValid() && c3.isValid() && c5.isValid());
    QCOMPARE(c1.internalPointer(), c1Item);
    // C2 leaves in case 3 alone; in the others, its renaming included, its index has to survive.
    QCOMPARE(c2.isValid(), which != 3);
    if (which == 2) {
        // The decoration of a configuration is 2 when active and 3 when not, so C1 and C3 have
        // swapped.
        QCOMPARE(c1.data(Qt::DecorationRole).toInt(), 3);
        QCOMPARE(c3.data(Qt::DecorationRole).toInt(), 2);
    }
    if (which == 5)
        QCOMPARE(Text(model.index(0, 0)), QString("P1 new"));
}

void ModelsTest::treeUnchangedKeepsEverything()
{
    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Refresh(model, kBase);
    QSignalSpy any(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The steps of Refresh are written out here, so the answers of FindProject can be checked
    // between the lookup and the hand-over.
    Owned x = MakeProject(model.RootItem(), kBase[0]);
    int row = -1;
    bool changed = true;
    model.BeginUpdate();
    changed = false;
    QCOMPARE(model.FindProject(*x, row, changed), MSIF_EQUAL);
    QCOMPARE(row, 0);
    // changed has to stay false for an identical project; it is what AddParent is told about the
    // need to announce anything.
    QVERIFY(!changed);
    model.AddParent(std::move(x), MSIF_EQUAL, row, changed);
    Owned y = MakeProject(model.RootItem(), kBase[1]);
    QCOMPARE(model.FindProject(*y, row, changed), MSIF_EQUAL);
    model.AddParent(std::move(y), MSIF_EQUAL, row, changed);
    model.FinishUpdate();
    // The sum is 0 only if none of the four signals was sent, as counts cannot be negative.
    QCOMPARE(any.count() + ins.count() + rem.count() + reset.count(), 0);
    QCOMPARE(model.rowCount(), 2);
}

// A configuration renamed and made active in one reply gets both changes.
void ModelsTest::treeRenameAndActivateTogether()
{
    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Refresh(model, kBase);
    std::vector<Proj> next = kBase;
    next[0].sets[0].configs[0].active = false;
    // The configuration keeps id 2, hence its GUID, so this is a merge into the old row and not a
    // new item.
    next[0].sets[0].configs[1] = {2, "C2 active", true};
    Refresh(model, next);
    const QModelIndex c2 = model.index(1, 0, model.index(0, 0, model.index(0, 0)));
    QCOMPARE(Text(c2), QString("C2 active"));
    QCOMPARE(c2.data(Qt::DecorationRole).toInt(), 2);
}

void ModelsTest::treeProjectRemovedClearsSelection()
{
    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Refresh(model, kBase);
    MirelServerItem* p2 = model.RootItem()->child(1);
    // Taken before the removals: C1 under P1, which outlives the removal of P2.
    MirelServerItem* p1cfg = model.RootItem()->child(0)->child(0)->child(0);
    // Neither the selection nor the copy source is P2 itself: one is two levels below it, the
    // other one level. Removing P2 must clear both, or they would point to destroyed items.
    model.SetSelectedItem(p2->child(0)->child(0));
    model.SetRTRSource(p2->child(0));
    Recorder rec(&model);
    Refresh(model, {kBase[0]});
    QCOMPARE(rec.log, QStringList({"rem / 1-1"}));
    QVERIFY(!model.SelectedItem());
    QVERIFY(!model.RTRSource());

    // A selection elsewhere survives the removal of a configuration.
    model.SetSelectedItem(p1cfg);
    std::vector<Proj> next = {kBase[0]};
    // Removes C3 from the same set. The selected C1 is a sibling, so the selection must remain.
    next[0].sets[0].configs.pop_back();
    Refresh(model, next);
    QCOMPARE(model.SelectedItem(), p1cfg);
    // Now C1 itself goes, and the selection with it.
    next[0].sets[0].configs.erase(next[0].sets[0].configs.begin());
    Refresh(model, next);
    QVERIFY(!model.SelectedItem());

    model.SetSelectedItem(model.RootItem()->child(0));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clear is announced as one reset rather than as row removals, and it drops the selection too.
    model.Clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.SelectedItem());
}

// Sets large enough for the lookup by hash: a reply in another order moves
// nothing, a duplicate in a reply is shown once, and every change lands on
// the right row.
void ModelsTest::treeLargeSetReorderedOrDuplicated()
{
    // The configurations all share the name "c", so a match can come only from their identity.
    Proj p{1, "P", {{1, "S", {}}}};
    for (uint32_t i = 1; i <= 60; ++i)
        p.sets[0].configs.push_back({i, "c"});
    TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Refresh(model, {p});
    const QModelIndex set = model.index(0, 0, model.index(0, 0));
    QPersistentModelIndex first(model.index(0, 0, set));

    Proj reversed = p;
    std::reverse(reversed.sets[0].configs.begin(), reversed.sets[0].configs.end());
    // After the reversal position i holds id 60 - i, so position 10 is configuration 50, which
    // sits in row 49 of the model.
    reversed.sets[0].configs[10].name = "renamed";  // configuration 50
    reversed.sets[0].configs.push_back({5, "c"});    // a duplicate
    reversed.sets[0].configs.push_back({99, "new"});
    // The additions above went to the end, so position 20 still holds id 60 - 20 = 40. Its row in
    // the model is 39.
    reversed.sets[0].configs.erase(reversed.sets[0].configs.begin() + 20);  // configuration 40
    Recorder rec(&model);
    Refresh(model, {reversed});
    // Rows are numbered as they stand at each step: the change at 49, the new item at the end as
    // row 60, then the removal of row 39. The duplicate of configuration 5 leaves no entry.
    QCOMPARE(rec.log, QStringList({"chg /0/0 49-49", "ins /0/0 60-60", "rem /0/0 39-39"}));
    QCOMPARE(model.rowCount(set), 60);
    QCOMPARE(first.row(), 0);
    // Configuration 50 was in row 49 and moved up by one when row 39 left; the new item likewise
    // ends in row 59, not 60.
    QCOMPARE(Text(model.index(48, 0, set)), QString("renamed"));
    QCOMPARE(Text(model.index(59, 0, set)), QString("new"));
}

void ModelsTest::treeChecks_data()
{
    QTest::addColumn<int>("selected");  // -1 none, else the kind
    QTest::addColumn<int>("source");    // -1 none, else the kind
    QTest::addColumn<bool>("onlyConfig");
    QTest::addColumn<QVector<int>>("verdicts");
    // Delete, AddSet, CopyToWork, CopyFromWork, CopyAllFromWork, Import,
    // StartRTRCopy, ExecuteRTRCopy
    QTest::newRow("nothing") << -1 << 1 << false << QVector<int>{1, 1, 1, 1, 1, 1, 1, 1};
    // The last verdict depends on the pair. With something selected it is 7 without a source, 9
    // for set and set, 8 for a configuration source with a project or configuration selected, and
    // 0 for the other pairs listed.
    QTest::newRow("project, no source") << 1 << -1 << false << QVector<int>{0, 0, 5, 5, 0, 0, 0, 7};
    QTest::newRow("set, set source") << 2 << 2 << false << QVector<int>{0, 0, 0, 0, 9, 0, 0, 9};
    QTest::newRow("project, set source") << 1 << 2 << false << QVector<int>{0, 0, 5, 5, 0, 0, 0, 0};
    QTest::newRow("config, config source") << 3 << 3 << false << QVector<int>{0, 0, 0, 0, 9, 6, 0, 8};
    QTest::newRow("set, config source") << 2 << 3 << false << QVector<int>{0, 0, 0, 0, 9, 0, 0, 0};
    QTest::newRow("project, config source") << 1 << 3 << false << QVector<int>{0, 0, 5, 5, 0, 0, 0, 8};
    QTest::newRow("config, project source") << 3 << 1 << false << QVector<int>{0, 0, 0, 0, 9, 6, 0, 0};
    // Differs from the other configuration rows in the first verdict: 3 for the single
    // configuration of S11, against 0 for C2, which has siblings.
    QTest::newRow("only config of its set") << 3 << -1 << true << QVector<int>{3, 0, 0, 0, 9, 6, 0, 7};
}

void ModelsTest::treeChecks()
{
    QFETCH(int, selected);
    QFETCH(int, source);
    QFETCH(bool, onlyConfig);
    QFETCH(QVector<int>, verdicts);

    TreeModel model;
    Refresh(model, kBase);
    MirelServerItem* p1 = model.RootItem()->child(0);
    // Turns a kind into an item of P1. Selection and source go through the same function, so equal
    // kinds give the very same item. With onlyConfig set, kind 3 is C4, alone in S11; otherwise it
    // is C2 in S10.
    auto pick = [&](int kind) -> MirelServerItem* {
        switch (kind) {
        case 1: return p1;
        case 2: return p1->child(0);
        case 3: return onlyConfig ? p1->child(1)->child(0) : p1->child(0)->child(1);
        default: return nullptr;
        }
    };
    model.SetSelectedItem(pick(selected));
    model.SetRTRSource(pick(source));
    // The order must match the verdict columns listed in treeChecks_data, since the vectors are
    // compared position by position.
    const QVector<int> got{model.CanDeleteItem(),     model.CanAddSet(),      model.CanCopyToWork(),
                           model.CanCopyFromWork(),   model.CanCopyAllFromWork(), model.CanImport(),
                           model.CanStartRTRCopy(),   model.CanExecuteRTRCopy()};
    QCOMPARE(got, verdicts);

    MSIDetails d;
    // The result is a code, not a bool: 0 when details were filled in, 1 when nothing is selected.
    // The fields of d are therefore checked only in the first case.
    QCOMPARE(model.GetSelectedItemFullDetails(d), selected < 0 ? 1 : 0);
    if (selected >= 0) {
        QCOMPARE(int(d.kind), selected);
        // pick stays within P1, so the project id is 1 for a project, a set or a configuration
        // alike.
        QCOMPARE(d.projectId, 1u);
        QCOMPARE(model.GetProjectId(), 1u);
    }
}

void ModelsTest::treeDataAndHeaders()
{
    TreeModel model;
    Refresh(model, kBase);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Название"));
    // Sections after the first get the description header, even one beyond the two columns in use.
    QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Описание"));
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    const QModelIndex p1 = model.index(0, 0);
    // Together with the merge tests this gives the decoration numbers: 0 project, 1 set, 2 active
    // and 3 inactive configuration.
    QCOMPARE(p1.data(Qt::DecorationRole).toInt(), 0);
    QCOMPARE(model.index(0, 0, p1).data(Qt::DecorationRole).toInt(), 1);
    QVERIFY(!p1.data(Qt::ToolTipRole).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(model.flags(p1) & Qt::ItemIsSelectable);
    // Children hang on column 0; an index of column 1 reports none even though P1 has two sets.
    QCOMPARE(model.rowCount(model.index(0, 1)), 0);
    QVERIFY(!model.index(2, 0).isValid());
}

void ModelsTest::tableMerge()
{
    TableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Recorder rec(&model);
    const std::vector<Cfg> base{{1, "W1", true}, {2, "W2"}, {3, "W3"}};
    model.AddItems(WorkingSet(base));
    // Unlike a new project in the tree, each configuration of the flat table is announced as a row
    // of its own.
    QCOMPARE(rec.log, QStringList({"ins / 0-0", "ins / 1-1", "ins / 2-2"}));
    QPersistentModelIndex w3(model.index(2, 0));

    rec.log.clear();
    model.AddItems(WorkingSet(base));
    QCOMPARE(rec.log, QStringList());

    // Active moved and a configuration renamed, one gained, one lost.
    model.SetSelectedItem(1);
    model.AddItems(WorkingSet({{4, "W4"}, {3, "W3 new", true}, {1, "W1"}}));
    // The changes follow the order of the reply: W4 is new and goes to row 3, W3 changes in row 2,
    // W1 loses the active mark in row 0. W2 was not mentioned and leaves last, from row 1.
    QCOMPARE(rec.log, QStringList({"ins / 3-3", "chg / 2-2", "chg / 0-0", "rem / 1-1"}));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(Text(model.index(0, 0)), QString("W1"));
    QCOMPARE(Text(model.index(1, 0)), QString("W3 new"));
    QCOMPARE(Text(model.index(2, 0)), QString("W4"));
    // W3 moved up from row 2 when W2 left, and its persistent index followed.
    QCOMPARE(w3.row(), 1);
    QVERIFY(!model.SelectedItem());  // the selected row left
    QCOMPARE(model.index(0, 0).data(Qt::DecorationRole).toBool(), false);
    QCOMPARE(model.index(1, 0).data(Qt::DecorationRole).toBool(), true);

    int row = -1;
    // Ids 0, 0, 4 give the GUID that WorkingSet gave W4. The lookup goes by that, so another name
    // still counts as equal.
    Owned probe = MakeItem(MSI_CONFIG, nullptr, 0, 0, 4, "W4 renamed");
    QCOMPARE(model.Find(*probe, row), MSIF_EQUAL);
    QCOMPARE(row, 2);
    Owned absent = MakeItem(MSI_CONFIG, nullptr, 0, 0, 9, "x");
    QCOMPARE(model.Find(*absent, row), MSIF_NOT_FOUND);

    rec.log.clear();
    model.Clear();
    QCOMPARE(rec.log, QStringList({"reset"}));
    QCOMPARE(model.rowCount(), 0);
}

void ModelsTest::tableChecksAndData()
{
    TableModel model;
    model.AddItems(WorkingSet({{1, "W1", true}, {2, "W2"}}));
    // Without a selection the three checks answer 1.
    QCOMPARE(model.CanDeleteConfig(), 1);
    QCOMPARE(model.CanSetActive(), 1);
    QCOMPARE(model.CanCopyToRep(), 1);
    model.SetSelectedItem(0);
    // The active configuration may be copied to the repository but gets 2 for deletion and for
    // activation; the inactive one below gets 0.
    QCOMPARE(model.CanDeleteConfig(), 2);
    QCOMPARE(model.CanSetActive(), 2);
    QCOMPARE(model.CanCopyToRep(), 0);
    // The table selects by row number. One outside the table leaves the earlier selection in
    // force, as the name read next shows.
    model.SetSelectedItem(5);  // ignored
    QCOMPARE(model.GetSelectedItemName(), QString("W1"));
    model.SetSelectedItem(1);
    QCOMPARE(model.CanDeleteConfig(), 0);
    QCOMPARE(model.CanSetActive(), 0);
    QCOMPARE(model.GetSelectedItemDesc(), QString("W2 desc"));
    QCOMPARE(model.GetSelectedConfigGUID().Data1, 2u);

    // EditRole + 1 is the tool tip role, for which the table has nothing to give.
    QVERIFY(!model.index(0, 0).data(Qt::EditRole + 1).isValid());
    // This has to stand before the call that prints. It also makes the message compulsory: the
    // test fails if the text does not appear.
    QTest::ignoreMessage(QtDebugMsg, "invalid index -1 -1");
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Описание"));
}

void ModelsTest::userRoles_data()
{
    QTest::addColumn<uint>("admin");
    QTest::addColumn<uint>("edit");
    QTest::addColumn<uint>("watch");
    QTest::addColumn<QVector<bool>>("roles");  // watcher, engineer, shift lead, admin
    QTest::newRow("observer") << 0u << 1u << 1u << QVector<bool>{true, false, false, false};
    QTest::newRow("engineer") << 0u << 3u << 3u << QVector<bool>{true, true, false, false};
    // An administrator needs the bits of 0x13 together: 0x1F contains them, while 0x0F in a later
    // row lacks 0x10 and does not count.
    QTest::newRow("admin 0x13") << 0x13u << 0u << 0u << QVector<bool>{false, false, false, true};
    // Watch mask 5 makes a shift lead but not a watcher, because the edit mask is 0; the last row
    // shows the same for watch mask 1.
    QTest::newRow("admin and shift lead") << 0x1Fu << 0u << 5u << QVector<bool>{false, false, true, true};
    QTest::newRow("0x0F is no admin") << 0x0Fu << 0u << 0u << QVector<bool>{false, false, false, false};
    QTest::newRow("all four") << 0x1Fu << 3u << 7u << QVector<bool>{true, true, true, true};
    QTest::newRow("watch without edit") << 0u << 0u << 1u << QVector<bool>{false, false, false, false};
}

void ModelsTest::userRoles()
{
    QFETCH(uint, admin);
    QFETCH(uint, edit);
    QFETCH(uint, watch);
    QFETCH(QVector<bool>, roles);
    UserData store;
    store.AddUserDataItem(1, false, "n", "d", "u", "p", admin, edit, watch);
    // The parentheses around the vector are needed: the commas inside its braces would otherwise
    // split the macro arguments.
    QCOMPARE((QVector<bool>{store.IsWatcher(0), store.IsEngineer(0), store.IsSEngineer(0), store.IsAdmin(0)}), roles);
}

void ModelsTest::userBadRows()
{
    UserData store;
    QSignalSpy changed(&store, &UserData::userDataChanged);
    store.AddUserDataItem(42, true, "Имя", "Описание", "login", "secret", 1, 2, 3);
    QCOMPARE(changed.count(), 1);
    // The store holds one row, so -1 and 1 are the nearest invalid rows on either side. Reads give
    // a neutral value and changes return false.
    for (int bad : {-1, 1}) {
        QCOMPARE(store.GetInternalId(bad), -1);
        QCOMPARE(store.GetName(bad), QString());
        QVERIFY(!store.GetBlockedStatus(bad));
        QCOMPARE(store.GetWatchMask(bad), 0u);
        QVERIFY(!store.IsWatcher(bad));
        QVERIFY(!store.DeleteUserDataItem(bad));
        QVERIFY(!store.ChangeBlockedStatus(bad, false));
        QVERIFY(!store.ChangeName(bad, "x"));
        QVERIFY(!store.ChangeRightMask(bad, 1, 1, 1));
    }
    // Refused changes must not signal, so the count is still that of the single addition.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.GetInternalId(0), 42);
    QCOMPARE(store.GetUser(0), QString("login"));
    QCOMPARE(store.GetPassword(0), QString("secret"));
    QCOMPARE(store.GetAdminMask(0), 1u);
    QCOMPARE(store.GetEditMask(0), 2u);
    QVERIFY(store.ChangeBlockedStatus(0, false));
    QCOMPARE(changed.count(), 2);
    // Text changes succeed without a signal, in contrast to the blocked status just above; the
    // count stays at 2.
    QVERIFY(store.ChangeDescription(0, "d2") && store.ChangeUser(0, "u2") && store.ChangePassword(0, "p2"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(store.GetDescription(0), QString("d2"));
}

void ModelsTest::userModelFollowsStore()
{
    UserData store;
    UserTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetData(&store);
    // The model is told of changes through this connection, which the test makes itself; SetData
    // alone supplies the data.
    QObject::connect(&store, &UserData::userDataChanged, &model, &UserTableModel::OnUserDataChanged);
    for (int i = 0; i < 4; ++i)
        store.AddUserDataItem(i, i == 2, QString("N%1").arg(i), "", "", "", 0, 0, 0);

    Recorder rec(&model);
    store.AddUserDataItem(4, false, "N4", "", "", "", 0, 0, 0);
    // On the signal the model first adds the missing row at its end and then declares its whole
    // range changed.
    QCOMPARE(rec.log, QStringList({"ins / 4-4", "chg / 0-4"}));

    rec.log.clear();
    QVERIFY(store.DeleteUserDataItem(1));
    // The store removed row 1, but the model compares counts only: it drops the last row, 4, and
    // repaints 0 to 3. A persistent index would therefore follow the row number, not the user.
    QCOMPARE(rec.log, QStringList({"rem / 4-4", "chg / 0-3"}));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(Text(model.index(1, 0)), QString("N2"));
    // User 2 was added as blocked and now stands in row 1; the mark is shown in the first column
    // alone.
    QCOMPARE(model.index(1, 0).data(Qt::DecorationRole).toBool(), true);
    QVERIFY(!model.index(1, 1).data(Qt::DecorationRole).isValid());

    // A text change shows at the next repaint, without a signal of the store.
    rec.log.clear();
    QVERIFY(store.ChangeName(0, "renamed"));
    QCOMPARE(rec.log, QStringList());
    // Text is fetched from the store when asked for, so the new name is there although nothing was
    // announced.
    QCOMPARE(Text(model.index(0, 0)), QString("renamed"));

    // Clear does not signal; the next addition announces only the difference.
    store.Clear();
    // The model keeps its own row count, which stays at 4 until the next signal although the store
    // is empty.
    QCOMPARE(model.rowCount(), 4);
    store.AddUserDataItem(10, false, "A", "", "", "", 0, 0, 0);
    // The store now has 1 row against 4 in the model, so rows 1 to 3 leave and row 0 is repainted.
    QCOMPARE(rec.log, QStringList({"rem / 1-3", "chg / 0-0"}));
    store.AddUserDataItem(11, false, "B", "", "", "", 0, 0, 0);
    QCOMPARE(model.rowCount(), 2);

    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Имя"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Описание"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
}

// Supplies a main with a QCoreApplication and no GUI, so the tests run without a display; code
// that needs a GUI application, such as pixmaps or widgets, must stay out of them.
QTEST_GUILESS_MAIN(ModelsTest)
#include "tst_models.moc"
