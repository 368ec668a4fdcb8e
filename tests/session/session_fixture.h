// Shared pieces of the session tests: message builders and a recorder that
// stands in for the client behind the thirteen session slots.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "asclientsession.h"
#include "scripted_peer.h"
#include "wire_bytes.h"

namespace sessiontest {

using mirel_test::Bytes;
using namespace std::chrono_literals;

using mirel_test::Concat;
using mirel_test::Header;
using mirel_test::Ip;
using mirel_test::Message;
using mirel_test::Pattern;
using mirel_test::WaitUntil;

// A bare header of group 3, command 2, with no payload. A session that receives it reports code 0,
// which tests wait for before they send anything.
inline Bytes Established() { return Message(3, 2); }

// What reached the slots.
struct Delivered {
    // 2 to 12 come from the template argument of Slot and 13 from Export. Connection codes go to a
    // list of their own, so 1 does not appear here.
    int slot;
    int status;
    // A copy of the buffer's bytes, header included, so a test can compare it after the callback
    // has returned.
    Bytes message;
    long fileSize = 0;
    std::string path;
    std::vector<int> codesBefore;  // the connection codes reported before an export's result
};

// Collects what the callbacks report and lets a test thread wait for it. Both lists only grow, and
// every access takes the mutex, so a wait that starts after the event still succeeds.
class Recorder {
public:
    void Attach(CASClientSession& s)
    {
        // The recorder's own address is the context, so it must stay in place while the session
        // can report. Slot 6 is left empty.
        s.SetCallbackCommon(&Connect, &Slot<2>, &Slot<3>, &Slot<4>, &Slot<5>, nullptr, &Slot<7>, &Slot<8>, &Slot<9>,
                            &Slot<10>, &Slot<11>, &Slot<12>, &Export, this);
    }

    bool WaitCode(int code, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate runs before any waiting, so a zero timeout is a plain check. A code from
        // an earlier run also satisfies it; after a second Run, wait on the count instead.
        return m_cv.wait_for(lock, timeout, [&] {
            for (int c : m_codes)
                if (c == code)
                    return true;
            return false;
        });
    }
    bool WaitCodeCount(size_t n, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_codes.size() >= n; });
    }
    bool WaitDelivered(size_t n, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_delivered.size() >= n; });
    }
    std::vector<int> Codes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codes;
    }
    std::vector<Delivered> DeliveredMessages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_delivered;
    }

private:
    static bool Connect(int code, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_codes.push_back(code);
        self->m_cv.notify_all();
        return true;
    }
    // The callback signature carries no slot number, so each instantiation bakes its own into a
    // separate function.
    template <int N>
    static bool Slot(int status, void* message, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        auto* buffer = static_cast<CMIRELBuffer*>(message);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_delivered.push_back({N, status, Bytes(buffer->data(), buffer->data() + buffer->size()), 0, {}, {}});
        self->m_cv.notify_all();
        return true;
    }
    static bool Export(int status, void* message, long fileSize, std::string path, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        auto* buffer = static_cast<CMIRELBuffer*>(message);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The codes are copied under the mutex that Connect takes, so the snapshot holds exactly
        // what was recorded before this result.
        self->m_delivered.push_back(
            {13, status, Bytes(buffer->data(), buffer->data() + buffer->size()), fileSize, path, self->m_codes});
        self->m_cv.notify_all();
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_codes;
    std::vector<Delivered> m_delivered;
};

}  // namespace sessiontest
