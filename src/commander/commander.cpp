#include "commander.h"

#include <QString>

#include <algorithm>

#include "applog.h"

namespace {

// Keeps a deadline of a very large time-out inside the clock's range.
constexpr unsigned long kLongestWaitMs = 24ul * 60 * 60 * 1000;

void LogCallback(const QString& text) { AppLog("callback", text); }

}  // namespace

Commander::Commander(ConsoleLink* link, QObject* parent) : QThread(parent), m_link(link) {}

Commander::~Commander()
{
    Stop();
    ClearCommandList();
}

void Commander::AddCommand(std::unique_ptr<AsyncCommand> command)
{
    if (!command) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running) {
        lock.unlock();
        return;   // destroyed unrun
    }
    m_commands.push_back(std::move(command));
    m_wake.notify_all();
}

std::unique_ptr<AsyncCommand> Commander::ExtractCommand()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_commands.empty()) return nullptr;
    std::unique_ptr<AsyncCommand> first = std::move(m_commands.front());
    m_commands.pop_front();
    return first;
}

bool Commander::CommandExist() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_commands.empty();
}

void Commander::ClearCommandList()
{
    std::deque<std::unique_ptr<AsyncCommand>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_commands);
    }
}

void Commander::Process()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

void Commander::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_wake.notify_all();
    }
    if (QThread::currentThread() == this) return;
    wait();
    // The join happens inside Qt, where a race detector cannot see it; the
    // thread's last step takes this mutex, so taking it here orders all the
    // thread did before whatever the caller frees next.
    std::lock_guard<std::mutex> lock(m_mutex);
}

bool Commander::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

Commander::Clock::time_point Commander::ReplyDeadline() const
{
    return Clock::now() + std::chrono::milliseconds(std::min(m_timeoutMs.load(), kLongestWaitMs));
}

void Commander::OnPtcModeReply(uint32_t code, uint8_t editMode)
{
    LogCallback(QStringLiteral("Callback: Ptc return mode code: %1. State %2").arg(code).arg(editMode));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (code == 0)
        m_ptcGranted = editMode != 0;
    else if (code == 2)
        m_ptcGranted = false;
    if (m_ptcOutstanding > 0) --m_ptcOutstanding;
    m_wake.notify_all();
}

void Commander::OnSetCurConfigReply(uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_configPending) return;
    m_configPending = false;
    m_wake.notify_all();
}

void Commander::SetConfigurationAndWait(const _GUID& guid)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running) return;
    m_configPending = true;
    lock.unlock();
    const bool sent = m_link && m_link->SendConfigAsCurrent(guid);
    lock.lock();
    if (sent) m_wake.wait_until(lock, ReplyDeadline(), [this] { return !m_running || !m_configPending; });
    m_configPending = false;
}

Commander::EditMode Commander::RequestEditMode()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A reply still owed to the last cycle would be taken for this request's:
    // wait for it first, bounded; one that never came is given up.
    m_wake.wait_until(lock, ReplyDeadline(), [this] { return !m_running || m_ptcOutstanding == 0; });
    if (!m_running) return EditMode::Stopping;
    m_ptcOutstanding = 1;
    m_ptcGranted = false;
    lock.unlock();
    const bool sent = m_link && m_link->SendEditMode();
    lock.lock();
    if (!sent) {
        m_ptcOutstanding = 0;
        return m_running ? EditMode::Refused : EditMode::Stopping;
    }
    const bool answered =
        m_wake.wait_until(lock, ReplyDeadline(), [this] { return !m_running || m_ptcOutstanding == 0; });
    if (!m_running) return EditMode::Stopping;
    if (!answered) return EditMode::TimedOut;
    return m_ptcGranted ? EditMode::Granted : EditMode::Refused;
}

void Commander::SendViewMode()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ptcOutstanding;
    }
    if (m_link && m_link->SendViewMode()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ptcOutstanding > 0) --m_ptcOutstanding;
}

bool Commander::Pause()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, kModePause, [this] { return !m_running; });
    return m_running;
}

void Commander::run()
{
    if (m_link) m_link->SetReplyReceiver(this);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_running || !m_commands.empty(); });
            if (!m_running) break;
        }
        const EditMode mode = RequestEditMode();
        if (mode == EditMode::Stopping) break;
        if (mode != EditMode::Granted) {
            ClearCommandList();
            emit DoDisabledEditMode();
            // A grant that comes after the wait gave up would leave the
            // server in edit mode.
            if (mode == EditMode::TimedOut) SendViewMode();
            continue;
        }
        // Commands queued while the batch runs join it.
        while (IsRunning()) {
            std::unique_ptr<AsyncCommand> command = ExtractCommand();
            if (!command) break;
            command->DoCommand(*this);
        }
        // Stopping still returns the server to view mode, without the pauses.
        const bool paused = Pause();
        SendViewMode();
        if (paused) Pause();
    }
    if (m_link) m_link->SetReplyReceiver(nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);   // the last step; see Stop
}
