// The portable part of the thread wrapper: start, linger, join.
#include "clientsession.h"

#include <chrono>
#include <new>

// Runs one function on a platform thread and follows it through Idle, Running, Lingering and Ended
// in a block that the object and the thread hold jointly. Start packs a StartRecord for
// StartPlatform; the new thread enters Run, calls the function and then waits on the condition
// variable until the linger is over or cut. Join, SetSig and a repeated Start wait on the same
// variable for the state they need. Where both locks are held, m_joinMutex is taken before the
// block's mutex.
struct MIRELThread::Control {
    enum class State { Idle, Running, Lingering, Ended };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Idle;
    bool cutLinger = false;
};

namespace {

// Made by Start and freed by Run, or by Start itself when no thread came up.
struct StartRecord {
    MIRELThread::ThreadFunction fn;
    void* arg;
    int lingerMs;
    bool* finished;  // the caller's; carried along, not touched here
    std::shared_ptr<MIRELThread::Control> control;
};

using State = MIRELThread::Control::State;

}  // namespace

MIRELThread::MIRELThread() : m_control(std::make_shared<Control>()) {}

MIRELThread::~MIRELThread()
{
    if (IsCurrentThread()) {
        // Destroyed from inside its own function: the thread keeps its own
        // reference to the shared block and ends by itself.
        std::lock_guard<std::mutex> guard(m_joinMutex);
        DetachPlatform();
        m_joinable = false;
        return;
    }
    // Join only cuts the linger, so this blocks until the function has returned; the owner has to
    // stop it first.
    Join(-1);
}

void MIRELThread::Run(void* record)
{
    auto* start = static_cast<StartRecord*>(record);
    std::shared_ptr<Control> control = std::move(start->control);
    const ThreadFunction fn = start->fn;
    void* const arg = start->arg;
    const int lingerMs = start->lingerMs;
    delete start;

    fn(arg);

    // The object may have been destroyed inside fn, so from here on only locals are touched.
    std::unique_lock<std::mutex> lock(control->mutex);
    control->state = State::Lingering;
    control->changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs > 0 ? lingerMs : 0);
    // A cut requested while the function still ran is already visible to the predicate, so the
    // linger is then skipped.
    control->changed.wait_until(lock, deadline, [&] { return control->cutLinger; });
    control->state = State::Ended;
    control->changed.notify_all();
}

bool MIRELThread::Start(ThreadFunction fn, void* arg, int lingerMs, bool* finished)
{
    if (!fn) return false;
    std::lock_guard<std::mutex> guard(m_joinMutex);
    if (m_joinable) {
        if (IsCurrentThread()) return false;
        std::unique_lock<std::mutex> lock(m_control->mutex);
        if (m_control->state == State::Running) return false;
        m_control->cutLinger = true;
        m_control->changed.notify_all();
        m_control->changed.wait(lock, [&] { return m_control->state == State::Ended; });
        lock.unlock();
        JoinPlatform();
        m_joinable = false;
    }

    // A fresh block per run keeps an old Ended state or cutLinger from reaching the new thread.
    auto control = std::make_shared<Control>();
    // Set before the thread exists, since Run never sets Running itself.
    control->state = State::Running;
    auto* record = new (std::nothrow) StartRecord{fn, arg, lingerMs, finished, control};
    if (!record) return false;
    m_control = control;
    if (!StartPlatform(record)) {
        delete record;
        m_control->state = State::Idle;
        return false;
    }
    m_joinable = true;
    return true;
}

bool MIRELThread::SetSig(int timeoutMs)
{
    std::shared_ptr<Control> control;
    {
        std::lock_guard<std::mutex> guard(m_joinMutex);
        control = m_control;
    }
    // Whole steps of 50 ms: 0 gives 1 step, 175 gives 3 and so a wait of 150 ms.
    const int tries = (timeoutMs > 50 ? timeoutMs : 50) / 50;
    std::unique_lock<std::mutex> lock(control->mutex);
    control->changed.wait_for(lock, std::chrono::milliseconds(50 * tries),
                              [&] { return control->state != State::Running; });
    if (control->state == State::Running) return false;
    control->cutLinger = true;
    control->changed.notify_all();
    return true;
}

bool MIRELThread::Join(int timeoutMs)
{
    std::lock_guard<std::mutex> guard(m_joinMutex);
    if (!m_joinable) return true;
    if (IsCurrentThread()) return false;
    {
        std::unique_lock<std::mutex> lock(m_control->mutex);
        // Stays set after a time-out, so a function that returns later skips its linger.
        m_control->cutLinger = true;
        m_control->changed.notify_all();
        auto ended = [&] { return m_control->state == State::Ended; };
        if (timeoutMs < 0) {
            m_control->changed.wait(lock, ended);
        } else if (!m_control->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
            return false;
        }
    }
    JoinPlatform();
    m_joinable = false;
    return true;
}

bool MIRELThread::IsRunning() const
{
    std::shared_ptr<Control> control;
    {
        std::lock_guard<std::mutex> guard(m_joinMutex);
        control = m_control;
    }
    std::lock_guard<std::mutex> lock(control->mutex);
    return control->state == State::Running;
}

bool MIRELThread::IsAlive() const
{
    std::shared_ptr<Control> control;
    {
        std::lock_guard<std::mutex> guard(m_joinMutex);
        control = m_control;
    }
    std::lock_guard<std::mutex> lock(control->mutex);
    return control->state == State::Running || control->state == State::Lingering;
}

void MIRELThread::SetWorked()
{
    std::lock_guard<MIRELMutex> guard(m_workedMutex);
    // Independent of the thread's state: Run neither sets nor clears it.
    m_worked = true;
}

void MIRELThread::SetFree()
{
    std::lock_guard<MIRELMutex> guard(m_workedMutex);
    m_worked = false;
}

bool MIRELThread::IsFree()
{
    std::lock_guard<MIRELMutex> guard(m_workedMutex);
    return !m_worked;
}
