// The route table type that the admin, editor and console sessions share:
// rows of (group, command range) -> what the session does with the message,
// which slot it calls, which connection code it reports, under which
// conditions the message is delivered at all, and a name for log lines and
// tests. A role is a table of these rows; CRoutedSession interprets it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirel {

// What the session does with a message of a route.
enum class RouteAction : uint8_t {
    Slot,       // hand the message to the route's slot
    Report,     // report the route's connection code; no slot, payload skipped
    Stop,       // the server ends the stream: report the route's code, end the loop
    EndLoop,    // an answer the role does not expect: skip its payload, then
                // end the loop quietly (the thread's end is the only report)
    FileReply,  // keep the leading payload bytes, file-reply status rules, slot
    Export,     // the role's handler; the reply's file body follows outside length
};

// The status a slot receives.
enum class RouteStatus : uint8_t {
    Header,     // the reply header's status
    Zero,       // always 0 (reports that carry no result)
};

// Bit of a slot in Route::needs.
constexpr uint32_t SlotBit(unsigned slot) { return slot < 32 ? 1u << slot : 0u; }

struct Route {
    uint8_t group;
    uint16_t first;          // commands first..last
    uint16_t last;
    RouteAction action;
    uint8_t slot;            // the slot called (0 for none)
    int code;                // Report, Stop: the connection code
    const char* name;        // for log lines and tests
    uint32_t needs = 0;      // further slots (SlotBit) that must be set too
    bool needsContext = false;   // delivered only when the context is set
    RouteStatus status = RouteStatus::Header;

    bool matches(unsigned g, unsigned command) const { return g == group && command >= first && command <= last; }
};

// A role's rows; messages matching none are drained, never buffered.
class RouteTable {
public:
    template <size_t N>
    constexpr RouteTable(const Route (&rows)[N]) : m_rows(rows), m_count(N) {}
    constexpr RouteTable(const Route* rows, size_t count) : m_rows(rows), m_count(count) {}

    // The first row that matches, or null.
    const Route* find(unsigned group, unsigned command) const
    {
        for (size_t i = 0; i < m_count; ++i)
            if (m_rows[i].matches(group, command))
                return &m_rows[i];
        return nullptr;
    }
    const Route* begin() const { return m_rows; }
    const Route* end() const { return m_rows + m_count; }
    size_t size() const { return m_count; }

private:
    const Route* m_rows;
    size_t m_count;
};

// Payload bytes of a file reply that are kept, and its status meaning
// "file not found".
constexpr uint32_t kFileReplyKeep = 48;
constexpr uint32_t kFileNotFoundStatus = 201;

}  // namespace mirel
