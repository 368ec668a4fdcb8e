// The console command thread against a fake console: the edit-mode cycle,
// refusals, the bounded reply waits, and stopping or destroying it from
// every wait it can be in.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "asynccommand.h"
#include "commander.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// `Grant`, `RefuseCode2`, `NotGrantedCode0` and `Unknown` become the reply pairs (0, 1), (2, 1),
// (0, 0) and (5, 1). A grant therefore needs both code 0 and a non-zero mode, and each refusal
// pair breaks one half of that. `NotSent` makes the send itself return false. `None` and `Manual`
// both leave the edit request open, but only `None` silences the view-mode answer too.
enum class EditReply { Grant, RefuseCode2, NotGrantedCode0, Unknown, None, NotSent, Manual };

// Records every request and answers the mode requests at once, from inside
// the send, as the policy says; `Manual` and `None` leave the answer to the
// test. Thread-safe: the command thread sends, the test reads and answers.
class FakeConsole : public ConsoleLink {
public:
    void SetEditReply(EditReply r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_edit = r;
    }
    void SetConfigReply(bool replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_configReplies = replies;
    }

    // Each call counts, including the one that clears the receiver with null, so a full life of
    // one commander adds two changes.
    void SetReplyReceiver(Commander* commander) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_receiver = commander;
        ++m_receiverChanges;
    }
    Commander* Receiver()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_receiver;
    }
    int ReceiverChanges()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_receiverChanges;
    }

    // The reply goes out after `Record` has released the mutex, because `Reply` takes the same
    // non-recursive mutex through `Receiver`. The answer reaches the commander before this send
    // returns, so the commander must accept a reply that comes before it starts to wait.
    bool SendEditMode() override
    {
        const EditReply r = Record("edit");
        switch (r) {
        case EditReply::NotSent: return false;
        case EditReply::Grant: Reply(0, 1); break;
        case EditReply::RefuseCode2: Reply(2, 1); break;
        case EditReply::NotGrantedCode0: Reply(0, 0); break;
        case EditReply::Unknown: Reply(5, 1); break;
        case EditReply::None:
        case EditReply::Manual: break;
        }
        return true;
    }
    // Every policy except `None` answers with (0, 0), whatever it does to edit requests; a test
    // that refuses edit mode needs no separate setting for view mode.
    bool SendViewMode() override
    {
        if (Record("view") == EditReply::None) return true;
        Reply(0, 0);
        return true;
    }
    // The tests compare these strings exactly, so a change of format here must be repeated in the
    // expected lists: type and number in decimal, the base as four hex digits.
    bool SendStateController(bool on, uint16_t base, uint32_t number, uint32_t type) override
    {
        Record(QString::asprintf("%s ctl %u/%u base %04x", on ? "on" : "off", type, number, unsigned(base)).toStdString());
        return true;
    }
    bool SendStateWS(bool on, uint32_t number) override { return Plain(on, "ws", number); }
    bool SendStateCOC(bool on, uint32_t number) override { return Plain(on, "coc", number); }
    bool SendStateDG(bool on, uint32_t number) override { return Plain(on, "dg", number); }
    bool SendTuneController(uint16_t base, uint32_t number, uint32_t type, const TuneControllerBytes& tune) override
    {
        Record(QString::asprintf("tune %u/%u base %04x [%u..%u]", type, number, unsigned(base), unsigned(tune.front()),
                                 unsigned(tune.back()))
                   .toStdString());
        return true;
    }
    // The flag is copied in a scope of its own because `Record` and `Receiver` lock the same mutex
    // again; holding it across them would deadlock. Only `Data1` of the GUID reaches the log,
    // which is enough to tell configurations apart.
    bool SendConfigAsCurrent(const _GUID& guid) override
    {
        bool replies;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            replies = m_configReplies;
        }
        Record("config " + std::to_string(guid.Data1));
        if (replies) {
            if (Commander* c = Receiver()) c->OnSetCurConfigReply(0);
        }
        return true;
    }

    // Answers a mode request as the server's receive thread would.
    void Reply(uint32_t code, uint8_t editMode)
    {
        // `Receiver` gives the lock back before the commander is called, so the commander's
        // handler can run without `m_mutex` held. With no receiver registered the reply is
        // dropped, which is why tests wait for the registration before they answer.
        if (Commander* c = Receiver()) c->OnPtcModeReply(code, editMode);
    }

    std::vector<std::string> Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    // Waits until `n` requests were sent; false after the deadline.
    bool WaitSent(size_t n, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked before sleeping, so requests sent before the call count as
        // well. More than `n` may be there on return.
        return m_changed.wait_for(lock, limit, [&] { return m_sent.size() >= n; });
    }
    Clock::time_point SentAt(size_t i)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // `at` throws for a request that was not recorded yet, so call `WaitSent` with at least i
        // + 1 first.
        return m_times.at(i);
    }

private:
    bool Plain(bool on, const char* kind, uint32_t number)
    {
        Record(QString::asprintf("%s %s %u", on ? "on" : "off", kind, number).toStdString());
        return true;
    }
    // Text and time are appended under one lock, which keeps index i of `m_sent` and `m_times` on
    // the same request. The policy is read under that lock too, so a send acts on the policy in
    // force when it was logged.
    EditReply Record(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(what);
        m_times.push_back(Clock::now());
        m_changed.notify_all();
        return m_edit;
    }

    // Guards all the fields below. It is not recursive, so no method may call another locking
    // method while holding it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // By default edit mode is granted and configurations are answered, so a test that sets nothing
    // sees complete cycles.
    EditReply m_edit = EditReply::Grant;
    bool m_configReplies = true;
    Commander* m_receiver = nullptr;
    int m_receiverChanges = 0;
    std::vector<std::string> m_sent;
    std::vector<Clock::time_point> m_times;
};

// Counts DoDisabledEditMode from whatever thread emits it.
struct RefusalCounter {
    // The connection has no context object, so the lambda runs directly in the emitting thread and
    // needs no event loop in the test. That is also why `count` is atomic.
    explicit RefusalCounter(Commander& c)
    {
        QObject::connect(&c, &Commander::DoDisabledEditMode, [this] { ++count; });
    }
    bool WaitFor(int n, std::chrono::milliseconds limit = 5s)
    {
        const auto end = Clock::now() + limit;
        while (count.load() < n && Clock::now() < end) QTest::qSleep(5);
        // Reads the count once more after the loop, so a signal that came in during the last sleep
        // still counts.
        return count.load() >= n;
    }
    std::atomic<int> count{0};
};

std::unique_ptr<AsyncCommand> WsOn(uint16_t number)
{
    return std::make_unique<AsyncCommandOnState>(IDENTIFICATOR(UT_Workstation, number), IDENTIFICATOR(), true);
}

// The tag ends up in the log: `Config(7)` is recorded as "config 7".
std::unique_ptr<AsyncCommand> Config(uint32_t tag)
{
    _GUID guid{};
    guid.Data1 = tag;
    return std::make_unique<AsyncCommandSetConfiguration>(guid);
}

using Strings = std::vector<std::string>;

// Where the command thread is when the test stops or destroys it.
enum class Wait { Idle, EditReply, ConfigReply, FirstPause, SecondPause };

// Brings `commander` to `wait`; returns the number of requests sent by then.
size_t BringTo(Wait wait, Commander& commander, FakeConsole& console)
{
    switch (wait) {
    // Nothing has to be sent here. Zero is also what the other cases return on a timeout, so the
    // caller must treat `Idle` apart.
    case Wait::Idle: return 0;
    case Wait::EditReply:
        console.SetEditReply(EditReply::None);
        commander.AddCommand(WsOn(1));
        return console.WaitSent(1) ? 1 : 0;
    // Two requests, "edit" and "config 7", put the thread in the configuration wait. The
    // workstation command stays queued behind it, so the test can see whether a stop lets it
    // through.
    case Wait::ConfigReply:
        console.SetConfigReply(false);
        commander.AddCommand(Config(7));
        commander.AddCommand(WsOn(1));
        return console.WaitSent(2) ? 2 : 0;
    // After "edit" and "on ws 1" the next request would be "view", and the pause lies before it.
    case Wait::FirstPause:
        commander.AddCommand(WsOn(1));
        return console.WaitSent(2) ? 2 : 0;
    // The third request is "view" itself, so the thread is past it and in the pause that follows.
    case Wait::SecondPause:
        commander.AddCommand(WsOn(1));
        return console.WaitSent(3) ? 3 : 0;
    }
    return 0;
}

}  // namespace

// `QTest::addColumn` and `QFETCH` store the values in a `QVariant`, which needs these types
// declared to the meta-type system.
Q_DECLARE_METATYPE(EditReply)
Q_DECLARE_METATYPE(Wait)
Q_DECLARE_METATYPE(Strings)

namespace QTest {
// Lets a failed `QCOMPARE` print both request lists. QtTest frees the result with `delete[]`,
// hence `qstrdup`.
template <>
char* toString(const Strings& s)
{
    QStringList parts;
    for (const std::string& one : s) parts << QString::fromStdString(one);
    return qstrdup(("[" + parts.join(QStringLiteral(", ")) + "]").toUtf8().constData());
}
}  // namespace QTest

class CommanderTest : public QObject {
    Q_OBJECT

private slots:
    void cycleRunsQueueInOrder();
    void commandsJoinRunningBatch();
    void refusedEditMode_data();
    void refusedEditMode();
    void configurationWaitsForReply_data();
    void configurationWaitsForReply();
    void unitCommands_data();
    void unitCommands();
    void stopFromEveryWait_data();
    void stopFromEveryWait();
    void destroyDuringCycle_data();
    void destroyDuringCycle();
    void commandAfterStopIsDropped();
};

void CommanderTest::cycleRunsQueueInOrder()
{
    FakeConsole console;
    // With the answer left to the test, the thread stays in the edit-mode wait until `Reply`
    // below, and the checks can happen at a known point.
    console.SetEditReply(EditReply::Manual);
    Commander commander(&console);
    RefusalCounter refusals(commander);
    commander.SetTimeout(5000);
    commander.start();

    // Two commands queued while the thread sleeps run in one cycle.
    commander.AddCommand(WsOn(5));
    commander.AddCommand(std::make_unique<AsyncCommandOnState>(IDENTIFICATOR(UT_RadioPublic, 7),
                                                               IDENTIFICATOR(UT_Workstation, 2), false));
    QVERIFY(console.WaitSent(1));
    // A reply sent before the commander has registered would be dropped, and the cycle would then
    // run into its timeout.
    QTRY_VERIFY(console.Receiver() == &commander);
    console.Reply(0, 1);
    QVERIFY(console.WaitSent(4));
    QCOMPARE(console.Sent(), (Strings{"edit", "on ws 5", "off ctl 3/7 base 0022", "view"}));
    // View mode follows a pause, so the server sees the last command first.
    QVERIFY(console.SentAt(3) - console.SentAt(2) >= Commander::kModePause - 50ms);
    QCOMPARE(refusals.count.load(), 0);
    QVERIFY(!commander.CommandExist());
}

void CommanderTest::commandsJoinRunningBatch()
{
    // A command queued while an earlier one waits for its reply joins the
    // same batch; one queued after the batch starts the next cycle by itself.
    FakeConsole console;
    // The unanswered configuration holds the batch open for the 300 ms timeout, and "on ws 9" is
    // queued in that window.
    console.SetConfigReply(false);
    Commander commander(&console);
    commander.SetTimeout(300);
    commander.start();
    commander.AddCommand(Config(1));
    QVERIFY(console.WaitSent(2));
    commander.AddCommand(WsOn(9));
    // Four requests mean that "view" was sent and the batch is over, so workstation 10 needs
    // another "edit". The total becomes 4 + 3 = 7.
    QVERIFY(console.WaitSent(4));
    commander.AddCommand(WsOn(10));
    QVERIFY(console.WaitSent(7));
    QCOMPARE(console.Sent(), (Strings{"edit", "config 1", "on ws 9", "view", "edit", "on ws 10", "view"}));
}

void CommanderTest::refusedEditMode_data()
{
    QTest::addColumn<EditReply>("reply");
    QTest::addColumn<Strings>("sent");

    QTest::newRow("refused, code 2") << EditReply::RefuseCode2 << Strings{"edit"};
    QTest::newRow("not granted, code 0") << EditReply::NotGrantedCode0 << Strings{"edit"};
    QTest::newRow("unknown code") << EditReply::Unknown << Strings{"edit"};
    QTest::newRow("request not sent") << EditReply::NotSent << Strings{"edit"};
    // A grant that comes late must not leave the server in edit mode.
    QTest::newRow("no reply in time") << EditReply::None << Strings{"edit", "view"};
}

void CommanderTest::refusedEditMode()
{
    QFETCH(EditReply, reply);
    QFETCH(Strings, sent);

    FakeConsole console;
    console.SetEditReply(reply);
    Commander commander(&console);
    RefusalCounter refusals(commander);
    // The 200 ms timeout lies above the 150 ms limit checked below, so a refusal that was only
    // noticed by the timeout would fail that check.
    commander.SetTimeout(200);
    // Both queued before the thread looks, so that one refusal meets both.
    commander.AddCommand(WsOn(1));
    commander.AddCommand(Config(2));
    const auto start = Clock::now();
    commander.start();
    QVERIFY(refusals.WaitFor(1));
    // Refused at once, unless the server kept silent.
    if (reply != EditReply::None) QVERIFY(Clock::now() - start < 150ms);
    // The refusal signal alone does not show that the "view" of the silent case has been sent, so
    // the test waits for the full list.
    QVERIFY(console.WaitSent(sent.size()));
    // One refusal empties the whole queue: neither the workstation command nor the configuration
    // is kept for a later cycle.
    QVERIFY(!commander.CommandExist());

    // The next command gets a cycle of its own, and the refusal is not
    // reported again.
    console.SetEditReply(EditReply::Grant);
    if (reply == EditReply::None) {
        console.Reply(0, 1);   // the late answer to the request that timed out
    }
    commander.AddCommand(WsOn(3));
    Strings expected = sent;
    // For the silent case the full list is "edit", "view", "edit", "on ws 3", "view": the late
    // grant does not replace the new request.
    expected.insert(expected.end(), {"edit", "on ws 3", "view"});
    QVERIFY(console.WaitSent(expected.size()));
    QCOMPARE(console.Sent(), expected);
    QCOMPARE(refusals.count.load(), 1);
}

void CommanderTest::configurationWaitsForReply_data()
{
    QTest::addColumn<bool>("replies");
    QTest::newRow("answered") << true;
    QTest::newRow("never answered") << false;
}

void CommanderTest::configurationWaitsForReply()
{
    QFETCH(bool, replies);
    FakeConsole console;
    console.SetConfigReply(replies);
    Commander commander(&console);
    const auto timeout = 300ms;
    commander.SetTimeout(timeout.count());
    // Both commands are queued before the thread starts, so they share one batch and the gap
    // between them measures the configuration wait alone.
    commander.AddCommand(Config(42));
    commander.AddCommand(WsOn(4));
    commander.start();
    QVERIFY(console.WaitSent(4));
    QCOMPARE(console.Sent(), (Strings{"edit", "config 42", "on ws 4", "view"}));
    // Index 1 is the configuration and index 2 the command after it. With a 300 ms timeout the gap
    // must be below 150 ms when answered and at least 280 ms when not. In both cases the batch
    // goes on.
    const auto gap = console.SentAt(2) - console.SentAt(1);
    if (replies)
        QVERIFY(gap < timeout / 2);
    else
        QVERIFY(gap >= timeout - 20ms);
}

// An empty string means that switching a unit of that type sends no request at all, neither on nor
// off.
void CommanderTest::unitCommands_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");

    const struct {
        int type;
        const char* on;
        const char* off;
    } rows[] = {
        {0, "", ""},
        {1, "", ""},
        {2, "on ws 12", "off ws 12"},
        {3, "on ctl 3/12 base 0032", "off ctl 3/12 base 0032"},
        {4, "on ctl 4/12 base 0032", "off ctl 4/12 base 0032"},
        {5, "on ctl 5/12 base 0032", "off ctl 5/12 base 0032"},
        {6, "", ""},
        {7, "on ctl 7/12 base 0032", "off ctl 7/12 base 0032"},
        {8, "", ""},
        {9, "on coc 12", "off coc 12"},
        {10, "", ""},
        {11, "", ""},
        {12, "on ctl 12/12 base 0032", "off ctl 12/12 base 0032"},
        {13, "on dg 12", "off dg 12"},
        {14, "", ""},
        {15, "", ""},
    };
    for (const auto& r : rows)
        QTest::addRow("type %d", r.type) << r.type << QString::fromLatin1(r.on) << QString::fromLatin1(r.off);
}

void CommanderTest::unitCommands()
{
    QFETCH(int, type);
    QFETCH(QString, on);
    QFETCH(QString, off);
    FakeConsole console;
    Commander commander(&console);   // not started: the commands run here
    const IDENTIFICATOR unit(static_cast<UnitType>(type), 12);
    const IDENTIFICATOR base(UT_Workstation, 3);
    // The commands run directly on the test thread, so the log holds their own requests without
    // "edit" and "view" around them.
    AsyncCommandOnState(unit, base, true).DoCommand(commander);
    AsyncCommandOnState(unit, base, false).DoCommand(commander);
    TuneControllerBytes tune{};
    // Different values at both ends show that the whole array is handed over in order.
    tune.front() = 17;
    tune.back() = 99;
    AsyncCommandSetControllerSettings(unit, base, tune).DoCommand(commander);

    Strings expected;
    // Controller settings are sent for every type, even one without an on/off request: type 0
    // yields just "tune 0/12 base 0032 [17..99]", type 2 yields three entries.
    if (!on.isEmpty()) expected = {on.toStdString(), off.toStdString()};
    expected.push_back(QString::asprintf("tune %d/12 base 0032 [17..99]", type).toStdString());
    QCOMPARE(console.Sent(), expected);
}

void CommanderTest::stopFromEveryWait_data()
{
    QTest::addColumn<Wait>("wait");
    QTest::newRow("idle") << Wait::Idle;
    QTest::newRow("edit-mode reply") << Wait::EditReply;
    QTest::newRow("configuration reply") << Wait::ConfigReply;
    QTest::newRow("pause before view mode") << Wait::FirstPause;
    QTest::newRow("pause after view mode") << Wait::SecondPause;
}

void CommanderTest::stopFromEveryWait()
{
    QFETCH(Wait, wait);
    FakeConsole console;
    Commander commander(&console);   // reply waits as long as the default
    commander.start();
    // Without the registration the fake could not deliver its grant, and the thread would not get
    // to the later waits.
    QTRY_VERIFY(console.Receiver() == &commander);
    const size_t before = BringTo(wait, commander, console);
    QVERIFY(wait == Wait::Idle || before > 0);

    const auto start = Clock::now();
    commander.Stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    QVERIFY2(took < 100ms, qPrintable(QStringLiteral("Stop waits for no reply and no pause: %1 ms").arg(took.count())));
    QVERIFY(commander.isFinished());
    QVERIFY(!console.Receiver());

    // What the thread still sent on its way out: view mode once edit mode was
    // granted, nothing queued behind the command in flight.
    const Strings sent = console.Sent();
    // `EditReply` has no "view" because nothing was granted. In `FirstPause` the "view" was still
    // due when `Stop` was called, so cutting the pause short must not skip it; in `SecondPause` it
    // had already been sent. Both give the same list.
    switch (wait) {
    case Wait::Idle: QCOMPARE(sent, Strings{}); break;
    case Wait::EditReply: QCOMPARE(sent, (Strings{"edit"})); break;
    case Wait::ConfigReply: QCOMPARE(sent, (Strings{"edit", "config 7", "view"})); break;
    case Wait::FirstPause:
    case Wait::SecondPause: QCOMPARE(sent, (Strings{"edit", "on ws 1", "view"})); break;
    }
    // A reply that arrives after the stop changes nothing.
    commander.OnPtcModeReply(0, 1);
    commander.OnSetCurConfigReply(0);
    QCOMPARE(console.Sent().size(), sent.size());
}

void CommanderTest::destroyDuringCycle_data()
{
    QTest::addColumn<Wait>("wait");
    QTest::newRow("edit-mode reply") << Wait::EditReply;
    QTest::newRow("configuration reply") << Wait::ConfigReply;
    QTest::newRow("pause before view mode") << Wait::FirstPause;
}

void CommanderTest::destroyDuringCycle()
{
    QFETCH(Wait, wait);
    FakeConsole console;
    auto commander = std::make_unique<Commander>(&console);
    commander->start();
    QTRY_VERIFY(console.Receiver() == commander.get());
    QVERIFY(BringTo(wait, *commander, console) > 0);
    // These become "on ws 100" to "on ws 104", all matched by the prefix "on ws 10" below.
    for (int i = 0; i < 5; ++i) commander->AddCommand(WsOn(uint16_t(100 + i)));

    // No `Stop` comes first: the destructor alone must end the thread and take the commander out
    // of the console.
    commander.reset();
    QVERIFY(!console.Receiver());
    // One change registers the commander and one clears it; more would mean that it was registered
    // or cleared twice.
    QCOMPARE(console.ReceiverChanges(), 2);
    // The thread was held in a wait that only the stop ends: nothing queued
    // behind it ran.
    if (wait != Wait::FirstPause)
        for (const std::string& s : console.Sent()) QVERIFY2(s.rfind("on ws 10", 0) != 0, s.c_str());
}

void CommanderTest::commandAfterStopIsDropped()
{
    // The sum tells the outcomes apart: 10 is destroyed without running, 11 is run and then
    // destroyed, and 0 would mean that the command is still held.
    struct Probe : AsyncCommand {
        explicit Probe(std::atomic<int>& state) : state(state) {}
        ~Probe() override { state += 10; }
        void DoCommand(Commander&) override { state += 1; }
        std::atomic<int>& state;
    };
    FakeConsole console;
    Commander commander(&console);
    commander.start();
    commander.Stop();
    std::atomic<int> state{0};
    commander.AddCommand(std::make_unique<Probe>(state));
    QCOMPARE(state.load(), 10);   // destroyed, never run
    QVERIFY(!commander.CommandExist());
    QCOMPARE(console.Sent(), Strings{});
}

// The test needs no window system, so this main creates a `QCoreApplication` only.
QTEST_GUILESS_MAIN(CommanderTest)
#include "tst_commander.moc"
