// Mutex, semaphore, thread wrapper and concurrent logging.
#include "clientsession.h"
#include "FileLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Cuts down to whole milliseconds, one reason why the lower bounds in these tests sit below the
// nominal wait, such as 90 for a wait of 100.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(Mutex, SerialisesIncrements)
{
    MIRELMutex mutex;
    // A plain long, so the mutex alone keeps each read, add and write together. If two threads
    // overlapped, increments would be lost and the total would fall below 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                mutex.Lock();
                ++counter;
                mutex.Unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(80000, counter);
}

TEST(Semaphore, CountsWaitsAndTimesOut)
{
    MIRELSem sem;
    EXPECT_FALSE(sem.isactive());
    EXPECT_FALSE(sem.wait(10));  // empty holder: nothing to wait on
    // The two waits of 0 ms use up the count of 2, so the third finds nothing and has to run into
    // its 100 ms limit.
    ASSERT_TRUE(sem.create(2));
    EXPECT_TRUE(sem.isactive());
    EXPECT_TRUE(sem.wait(0));
    EXPECT_TRUE(sem.wait(0));
    const auto start = Clock::now();
    EXPECT_FALSE(sem.wait(100));
    EXPECT_GE(MsSince(start), 90);

    // A new semaphore replaces the old one and its count.
    ASSERT_TRUE(sem.create(0));
    EXPECT_FALSE(sem.wait(0));
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        sem.post();
    });
    // Waits without a limit until the poster's post about 20 ms later. The poster is joined before
    // destroy, so the semaphore does not go away while post is still working on it.
    sem.wait();
    poster.join();
    sem.destroy();
    EXPECT_FALSE(sem.isactive());
    EXPECT_FALSE(sem.create(-1));
}

// Shared between the test and the function on the wrapper's thread, hence the atomics. It has to
// outlive that function, which holds a bare pointer to it.
struct Work {
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
};

// Keeps its thread busy until the test sets release. The run is counted last, so a count of 1
// shows that the function got to its end.
void WaitForRelease(void* arg)
{
    auto* w = static_cast<Work*>(arg);
    while (!w->release.load()) std::this_thread::sleep_for(1ms);
    w->runs.fetch_add(1);
}

void ReturnAtOnce(void* arg)
{
    static_cast<Work*>(arg)->runs.fetch_add(1);
}

TEST(Thread, JoinCutsTheLingerShort)
{
    MIRELThread thread;
    Work work;
    bool finished = false;
    // The third argument is how long, in milliseconds, the thread stays alive after its function
    // has returned. Join must wake it from that linger: the join has to end within 1000 ms
    // although the linger is 2000.
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &work, 2000, &finished));
    const auto start = Clock::now();
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(1, work.runs.load());
    EXPECT_FALSE(finished);  // carried along, never touched by the wrapper
    EXPECT_TRUE(thread.Join(0));  // nothing left to join
}

TEST(Thread, LingersUntilItsDeadlineUnlessSignalled)
{
    MIRELThread thread;
    Work work;
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &work, 300, nullptr));
    while (thread.IsRunning()) std::this_thread::sleep_for(1ms);
    const auto returned = Clock::now();
    // Running and alive are two states: once the function has returned IsRunning is false, while
    // IsAlive holds until the linger is over.
    EXPECT_TRUE(thread.IsAlive());
    while (thread.IsAlive()) std::this_thread::sleep_for(5ms);
    EXPECT_GE(MsSince(returned), 250);
    EXPECT_TRUE(thread.Join(0));

    MIRELThread signalled;
    ASSERT_TRUE(signalled.Start(ReturnAtOnce, &work, 2000, nullptr));
    while (signalled.IsRunning()) std::this_thread::sleep_for(1ms);
    const auto start = Clock::now();
    // The signal ends a linger of 2000 ms early; without it the thread would still be alive when
    // the 500 ms bound below is checked.
    EXPECT_TRUE(signalled.SetSig(200));
    while (signalled.IsAlive()) std::this_thread::sleep_for(1ms);
    EXPECT_LT(MsSince(start), 500);
    EXPECT_EQ(2, work.runs.load());
}

TEST(Thread, SetSigGivesUpWhileTheFunctionRuns)
{
    MIRELThread thread;
    Work work;
    ASSERT_TRUE(thread.Start(WaitForRelease, &work, 2000, nullptr));
    EXPECT_TRUE(thread.IsRunning());
    const auto start = Clock::now();
    EXPECT_FALSE(thread.SetSig(200));  // four tries of 50 ms
    const auto waited = MsSince(start);
    EXPECT_GE(waited, 190);
    EXPECT_LT(waited, 1000);
    // A join that times out must leave the thread joinable, since the later call with 5000 ms has
    // to succeed on it.
    EXPECT_FALSE(thread.Join(50));      // still running: not joined
    work.release = true;
    EXPECT_TRUE(thread.Join(5000));
    EXPECT_EQ(1, work.runs.load());
}

TEST(Thread, StartRefusedWhileRunningAndReapsAFinishedThread)
{
    MIRELThread thread;
    Work work;
    ASSERT_TRUE(thread.Start(WaitForRelease, &work, 2000, nullptr));
    // Refused because the first function is still waiting for release. The final count of 2 also
    // proves that this call did not run its function, which would have made it 3.
    EXPECT_FALSE(thread.Start(ReturnAtOnce, &work, 0, nullptr));
    work.release = true;
    while (thread.IsRunning()) std::this_thread::sleep_for(1ms);
    // The first thread lingers; starting the next one ends it first.
    const auto start = Clock::now();
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &work, 2000, nullptr));
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(2, work.runs.load());
    EXPECT_FALSE(thread.Start(nullptr, nullptr, 0, nullptr));
}

TEST(Thread, DestructorWaitsForTheFunction)
{
    // Declared outside the block so that it outlives the wrapper. If the destructor returned
    // before the function had ended, runs would still be 0 at the check after the block.
    Work work;
    std::thread releaser;
    {
        MIRELThread thread;
        ASSERT_TRUE(thread.Start(WaitForRelease, &work, 2000, nullptr));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            work.release = true;
        });
    }  // must not return before the function did
    EXPECT_EQ(1, work.runs.load());
    releaser.join();
}

struct SelfOwned {
    std::atomic<MIRELThread*> thread{nullptr};
    std::atomic<bool> done{false};
};

// Start runs before the test can store the pointer, so the function spins until it is there. The
// destructor then runs on the very thread it would otherwise join, and done is set through s
// because the wrapper no longer exists.
void DeleteOwnThread(void* arg)
{
    auto* s = static_cast<SelfOwned*>(arg);
    while (!s->thread.load()) std::this_thread::yield();
    delete s->thread.load();  // the wrapper goes away under its own thread
    s->done = true;
}

TEST(Thread, MayBeDestroyedFromItsOwnFunction)
{
    SelfOwned s;
    auto* thread = new MIRELThread;
    ASSERT_TRUE(thread->Start(DeleteOwnThread, &s, 50, nullptr));
    s.thread = thread;
    while (!s.done) std::this_thread::sleep_for(1ms);
    // The thread lingers on state it owns; give it time to end cleanly.
    std::this_thread::sleep_for(150ms);
}

TEST(Thread, WorkedFlag)
{
    MIRELThread thread;
    // No thread is started here: the flag starts out free and changes only through the two
    // setters.
    EXPECT_TRUE(thread.IsFree());
    thread.SetWorked();
    EXPECT_FALSE(thread.IsFree());
    thread.SetFree();
    EXPECT_TRUE(thread.IsFree());
}

TEST(LoggerThreads, ConcurrentLinesNeverMix)
{
    mirel_test::TempDir dir("tarvik_logger");
    ASSERT_FALSE(dir.Path().empty());
    mirel_test::WorkingDirectory cwd(dir.Path());
    ASSERT_TRUE(cwd.ok());
    // Written before the helper exists, with the same tag that SaveMessage is given below. The
    // temporary stream closes at the end of the statement, so the text is on disk by then.
    std::ofstream(kLoggerRulesFile) << "lib_connect\n";
    {
        // The block ends the helper before the files are read back, so the counting below does not
        // race with open loggers.
        FileLoggerHelper helper;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&helper, t] {
                // Thread t writes 200 copies of one letter, a to d. Odd t goes to "one" and even t
                // to "two", so each file has two writers (b and d, a and c) and a torn or mixed
                // line fails the pattern.
                const std::string text(200, static_cast<char>('a' + t));
                for (int i = 0; i < 300; ++i) {
                    // Each thread asks for the loggers, as every call site does.
                    if (auto log = helper.GetLogger(t % 2 ? "one" : "two"))
                        log->SaveMessage(-1, "lib_connect", text.c_str());
                }
            });
        for (auto& t : threads) t.join();
    }
    const std::regex line(R"([0-9-:.]{15}: (a{200}|b{200}|c{200}|d{200}))");
    int lines = 0;
    for (const char* name : {"one", "two"}) {
        std::ifstream in(FileLogger::FileName(name));
        std::string l;
        while (std::getline(in, l)) {
            ++lines;
            ASSERT_TRUE(std::regex_match(l, line)) << l.substr(0, 40);
        }
    }
    // 4 threads with 300 lines each. The pattern finds mixed lines, this total finds lost or
    // doubled ones.
    EXPECT_EQ(1200, lines);
}

}  // namespace
