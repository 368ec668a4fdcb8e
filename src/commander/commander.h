// The console's command thread. Commands that change the installation are
// queued here from the GUI thread; the thread asks the server for edit mode,
// runs the queue in order, and returns the server to view mode. While no
// command is queued it sleeps without a deadline, so an idle program pays
// nothing for it.
#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "asynccommand.h"
#include "consolelink.h"

class Commander : public QThread {
    Q_OBJECT

public:
    // The longest wait for a reply until SetTimeout is called.
    static constexpr unsigned long kDefaultTimeoutMs = 15000;
    // The pauses around the return to view mode.
    static constexpr std::chrono::milliseconds kModePause{500};

    // `link` is not owned and must outlive the Commander; null makes every
    // request count as not sent.
    explicit Commander(ConsoleLink* link = nullptr, QObject* parent = nullptr);
    // Stops and joins the thread, then destroys what is still queued.
    ~Commander() override;

    // The longest wait for each reply; any thread.
    void SetTimeout(unsigned long ms) { m_timeoutMs.store(ms); }
    unsigned long Timeout() const { return m_timeoutMs.load(); }

    // Queues a command (ownership passes to the queue) and wakes the thread.
    // After Stop the command is destroyed unrun.
    void AddCommand(std::unique_ptr<AsyncCommand> command);
    // The first queued command, or null when none is queued.
    std::unique_ptr<AsyncCommand> ExtractCommand();
    bool CommandExist() const;
    // Destroys every queued command.
    void ClearCommandList();
    // Wakes the thread.
    void Process();
    // Ends the thread: wakes every wait it may be in (the reply waits and the
    // pauses included), then joins it. Returns at once when called from the
    // thread itself or when the thread never started. A stopped Commander
    // does not start again.
    void Stop();

    ConsoleLink* Link() const { return m_link; }

    // Reply deliveries, on the console's receive thread (see
    // ConsoleLink::SetReplyReceiver). An edit-mode reply with code 0 grants
    // edit mode when its edit-mode byte is not 0; code 2 refuses; every reply
    // answers the oldest mode request still unanswered.
    void OnPtcModeReply(uint32_t code, uint8_t editMode);
    // Answers the current-configuration request in flight; the result is
    // not looked at. A reply with nothing in flight is dropped.
    void OnSetCurConfigReply(uint32_t result);

    // On the command thread: sends the current-configuration request and
    // waits for its reply, at most the time-out; not waiting when the
    // request was not sent.
    void SetConfigurationAndWait(const _GUID& guid);

signals:
    // Edit mode was refused, not granted in time, or not asked for because
    // the request could not be sent; the queued commands were dropped.
    void DoDisabledEditMode();

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;
    enum class EditMode { Granted, Refused, TimedOut, Stopping };

    Clock::time_point ReplyDeadline() const;
    EditMode RequestEditMode();
    void SendViewMode();
    // Sleeps one mode pause; false when the thread is being stopped.
    bool Pause();
    bool IsRunning() const;

    ConsoleLink* const m_link;
    std::atomic<unsigned long> m_timeoutMs{kDefaultTimeoutMs};

    // One mutex for the stop flag, the queue and the reply state, and one
    // condition for every wait: a wake-up can then never fall between a
    // test and its wait.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = true;
    std::deque<std::unique_ptr<AsyncCommand>> m_commands;
    // Mode requests written and not yet answered. Both replies carry request
    // id 0, so a reply is matched to a request by count only.
    int m_ptcOutstanding = 0;
    bool m_ptcGranted = false;
    bool m_configPending = false;
};
