// Shared pieces of the console tests: the test console server started as a
// process of its own on its own loopback address, a reader of its record
// file, and a recorder that every console callback writes into.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "psclient.h"
#include "test_server_process.h"
#include "wire_bytes.h"

namespace consoletest {

using mirel_test::Bytes;
using Millis = std::chrono::milliseconds;

// The number becomes the last part of the address, so it has to stay within 0 to 255. Tests that
// use different numbers can run their servers side by side.
inline std::string Address(int host) { return "127.0.14." + std::to_string(host); }

constexpr uint64_t kWord0 = 0x1122334455667788ull;
constexpr uint64_t kWord1 = 1;

// One line of the server's record file: the fields the tests look at.
struct Recorded {
    // -1 is also what Field() returns for a missing key, so a record without a group looks the
    // same whether it was parsed or default constructed.
    int group = -1;
    int command = -1;
    uint64_t param = 0;
    int64_t length = 0;
    std::string payloadHex;
    std::string line;   // the whole JSON line, for fields read by Field()

    // A number field anywhere in the line ("key": 123), or -1.
    int64_t Field(const std::string& key) const
    {
        // The search text includes the quotes, the colon and one space, so it depends on the
        // writer using exactly that spacing. The opening quote keeps a key from matching the tail
        // of a longer one. The first match in the line wins, also inside a nested object.
        const std::string tag = "\"" + key + "\": ";
        const size_t at = line.find(tag);
        if (at == std::string::npos)
            return -1;
        // Parsing stops at the first character that is not part of the number, so the comma or
        // brace behind it does no harm. A stored -1 cannot be told from a missing key.
        return std::strtoll(line.c_str() + at + tag.size(), nullptr, 10);
    }
    std::string Text(const std::string& key) const
    {
        const std::string tag = "\"" + key + "\": \"";
        const size_t at = line.find(tag);
        if (at == std::string::npos)
            return std::string();
        // The value runs to the next quote and escapes are not decoded, which suits plain values
        // such as hex strings. A missing key and an empty value both give an empty string.
        const size_t end = line.find('"', at + tag.size());
        return line.substr(at + tag.size(), end - at - tag.size());
    }
};

inline std::string Hex(const Bytes& b)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t c : b) {
        // High four bits first, always two lowercase digits per byte: 0x0F becomes "0f".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The test console server on one loopback address, for one test.
class ConsoleServer {
public:
    explicit ConsoleServer(const std::string& host, const std::string& scenario = "console_default")
        : m_server("console", {"--host", host, "--scenario", scenario})
    {
    }

    bool Ready() const { return m_server.Ready(); }

    std::vector<Recorded> Records() const
    {
        std::vector<Recorded> out;
        std::ifstream in(m_server.RecordFile());
        std::string line;
        while (std::getline(in, line)) {
            Recorded r;
            r.line = line;
            r.group = static_cast<int>(r.Field("group"));
            r.command = static_cast<int>(r.Field("command"));
            r.param = static_cast<uint64_t>(r.Field("param"));
            r.length = r.Field("length");
            r.payloadHex = r.Text("payload_hex");
            out.push_back(r);
        }
        return out;
    }
    // The records of one request kind, waiting until at least `count` came.
    std::vector<Recorded> WaitRecords(int group, int command, size_t count = 1, Millis timeout = Millis(5000)) const
    {
        std::vector<Recorded> found;
        mirel_test::WaitUntil(
            [&] {
                found.clear();
                for (const Recorded& r : Records())
                    if (r.group == group && r.command == command)
                        found.push_back(r);
                return found.size() >= count;
            },
            timeout);
        return found;
    }
    std::vector<Recorded> Errors() const
    {
        std::vector<Recorded> found;
        for (const Recorded& r : Records())
            if (r.group < 0)
                found.push_back(r);
        return found;
    }

private:
    mirel_test::TestServerProcess m_server;
};

// One callback as it arrived: which, its integers in argument order and the
// bytes it pointed at.
struct Call {
    std::string name;
    std::vector<int64_t> values;
    // A copy of the bytes, so a test can look at them after the callback has returned and its
    // buffer is no longer valid.
    Bytes data;
    // Stays 0 for callbacks that carry no request id, such as "connect", "netstate" and "sound".
    unsigned long requestId = 0;
};

// Collects every console callback; handed to them as user data.
class Recorder {
public:
    void Add(Call call)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(call));
        }
        // Notifies after the lock is released, so a woken Wait() does not run straight into a
        // mutex that is still held.
        m_changed.notify_all();
    }
    // The first call of that name after `from` calls, waiting for it.
    bool Wait(const std::string& name, Call& out, Millis timeout = Millis(5000), size_t* from = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Without `from` the search starts at the first call, so repeated waits for one name
        // return the same call. With it they move on: for connect, login, login and a position of
        // 0, the first wait for "login" takes index 1 and sets 2, and the next takes index 2 and
        // sets 3.
        size_t start = from ? *from : 0;
        bool found = false;
        // The condition is tested before sleeping, so a call that came in earlier is found at
        // once. On a timeout `out` and `*from` keep their old values.
        m_changed.wait_for(lock, timeout, [&] {
            for (size_t i = start; i < m_calls.size(); ++i)
                if (m_calls[i].name == name) {
                    out = m_calls[i];
                    if (from)
                        *from = i + 1;
                    found = true;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Returns a copy made under the lock, so the caller can walk it while callbacks go on adding.
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Read before an action, this number can serve as the `from` of a later Wait(), which then
    // ignores the calls already recorded.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Positions taken before a Clear() no longer fit, because numbering starts again at 0.
        m_calls.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

// Valid only for user data that was registered as a Recorder pointer, as RegisterAll() does; the
// cast itself checks nothing.
inline Recorder* R(void* u) { return static_cast<Recorder*>(u); }
inline Bytes Span(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    // A null pointer gives an empty result whatever the length. Callbacks therefore also record
    // whether the pointer was null, so that "no data" and "zero bytes" stay distinguishable.
    return p ? Bytes(b, b + n) : Bytes();
}

// Registers a recording callback for every registration of the client.
inline void RegisterAll(CPSClient& c, Recorder* rec)
{
    // The lambdas capture nothing, which lets them convert to plain function pointers, so the
    // recorder can reach them only as user data. It has to outlive the client's use of these
    // callbacks.
    c.SetCallbackConnect([](int code, const char* text, int n, void* u) {
        R(u)->Add({"connect", {code}, Span(text, size_t(n))});
        return true;
    }, rec);
    c.SetCallbackLogin([](int code, unsigned result, _ACS_USER_PERMISSION_UTF8* perm, unsigned long id, void* u) {
        // The comparison is stored as 1 or 0 in the third value. The sizeof is reached only for a
        // non-null pointer, and the permission struct is then kept as raw bytes.
        R(u)->Add({"login", {code, result, perm != nullptr}, Span(perm, perm ? sizeof *perm : 0), id});
        return true;
    }, rec);
    c.SetCallbackLogout([](int code, void* u) {
        R(u)->Add({"logout", {code}, {}, 0});
        return true;
    }, rec);
    c.SetCallbackNameSpace([](int status, unsigned char* name, _NS_CONFIG_NODE_UTF8* nodes, int count,
                              unsigned long id, void* u) {
        // Copies the name at its full fixed size, padding included. Of the nodes only the count
        // and their presence are kept, so their contents cannot be checked through the recorder.
        R(u)->Add({"namespace", {status, count, nodes != nullptr}, Span(name, name ? kConfigNameSize : 0), id});
    }, rec);
    c.SetCallbackDevicesState([](int status, _DEVICE_STATE* r, int count, unsigned long id, void* u) {
        // The rows are kept as one run of raw bytes, count times the row size, so a test compares
        // them in their memory layout. The later callbacks with a typed row array and a count do
        // the same.
        R(u)->Add({"devices", {status, count, r != nullptr}, Span(r, r ? size_t(count) * sizeof *r : 0), id});
    }, rec);
    c.SetCallbackDevicesNetState([](int status, _NETSTATE* r, int count, void* u) {
        R(u)->Add({"netstate", {status, count, r != nullptr}, Span(r, r ? size_t(count) * sizeof *r : 0)});
    }, rec);
    c.SetCallbackDeviceSetState([](int status, unsigned t, unsigned n, unsigned base, bool on, unsigned long id,
                                   void* u) { R(u)->Add({"setstate", {status, t, n, base, on}, {}, id}); }, rec);
    c.SetCallbackPTCMode([](_PTC_MODE_STATE* s, unsigned long id, void* u) {
        R(u)->Add({"ptc", {s->code, s->editMode}, {}, id});
    }, rec);
    c.SetCallbackTuneController([](int status, unsigned t, unsigned n, unsigned base, _TuneController* tune,
                                   unsigned long id, void* u) {
        R(u)->Add({"tune", {status, t, n, base, tune != nullptr}, Span(tune, tune ? sizeof *tune : 0), id});
    }, rec);
    c.SetCallbackFirmwareInfoCtrl([](int status, MS_FW_RETCODE code, unsigned a, unsigned b, unsigned cc,
                                     unsigned count, char* data, unsigned long id, void* u) {
        // Here `count` is a length in bytes, not a number of rows, so it is used as it stands.
        R(u)->Add({"fwinfo", {status, code, a, b, cc, count, data != nullptr}, Span(data, data ? count : 0), id});
    }, rec);
    c.SetCallbackFirmwareUploadCtrl([](int status, MS_FW_RETCODE code, unsigned a, unsigned b, unsigned cc,
                                       unsigned count, char* data, unsigned long id, void* u) {
        R(u)->Add({"fwupload", {status, code, a, b, cc, count, data != nullptr}, Span(data, data ? count : 0), id});
    }, rec);
    c.SetCallbackUploadFWComplete([](int status, _UPLOAD_FW_RESULT* r, int count, unsigned long id, void* u) {
        R(u)->Add({"fwdone", {status, count, r != nullptr}, Span(r, r ? size_t(count) * sizeof *r : 0), id});
    }, rec);
    c.SetCallbackListenOnUnit([](int status, MS_FW_RETCODE code, unsigned t, unsigned n, unsigned base,
                                 bool listening, bool on, unsigned long id, void* u) {
        R(u)->Add({"listen", {status, code, t, n, base, listening, on}, {}, id});
    }, rec);
    c.SetCallbackSoundRecieve([](int status, HEADERPSOUND* h, char* data, void* u) {
        // The length comes from the header, which is read before the data pointer is tested.
        R(u)->Add({"sound", {status, h->dataLength}, Span(data, h->dataLength)});
    }, rec);
    c.SetCallbackMakeRadioTest([](int status, MS_FW_RETCODE code, unsigned t, unsigned n, unsigned base, bool test,
                                  bool f0, bool f1, int v3, int v4, unsigned long id, void* u) {
        R(u)->Add({"radiotest", {status, code, t, n, base, test, f0, f1, v3, v4}, {}, id});
    }, rec);
    c.SetCallbackListConfigSet([](int status, _CONFIG_LIST_UTF8* r, int count, unsigned long id, void* u) {
        R(u)->Add({"configsets", {status, count, r != nullptr}, Span(r, r ? size_t(count) * sizeof *r : 0), id});
    }, rec);
    c.SetCallbackSetCurConfig([](RetCodeTypeSetCurCfg result, unsigned long id, void* u) {
        // The cast makes the code a signed 32-bit number before it widens to 64 bits, so a pattern
        // of 0xFFFFFFFF is recorded as -1.
        R(u)->Add({"setcurrent", {static_cast<int32_t>(result)}, {}, id});
    }, rec);
    c.SetCallbackLoadSubWS([](_CurUnitRequest* b, _ConfigNameMS_UTF8* name, _NS_CONFIG_NODE_UTF8* nodes, int count,
                              unsigned long id, void* u) {
        // The name block is copied in full and its presence is not recorded; only the nodes get a
        // null marker.
        R(u)->Add({"subws", {b->retCode, count, nodes != nullptr}, Span(name, sizeof *name), id});
    }, rec);
    c.SetCallbackOnOffDevicesByList([](int code, _DEVICE_STATE_ONOFF* r, int count, unsigned long id, void* u) {
        R(u)->Add({"onoff", {code, count, r != nullptr}, Span(r, r ? size_t(count) * sizeof *r : 0), id});
    }, rec);
    c.SetCallbackListConnectionsStates([](int status, _TARVIK_HEADER_CONNECTIONS_TREE* h, unsigned rowBytes,
                                          _TARVIK_ONE_CONNECTIONS_TAB* rows, unsigned long id, void* u) {
        // `rowBytes` is the length of all the rows together, so it is not multiplied by a row
        // size. The header is noted only as present or absent.
        R(u)->Add({"connections", {status, h != nullptr, rowBytes, rows != nullptr}, Span(rows, rows ? rowBytes : 0),
                   id});
    }, rec);
}

}  // namespace consoletest
