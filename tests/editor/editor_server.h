// The test editor server (tools/mirel_test_server, editor role) as a process
// for one test: started on its own loopback address, stopped by the
// destructor; it also ends by itself when the test process dies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_server_process.h"

namespace mirel_test {

class EditorServer {
public:
    // Starts the server and waits for its READY line; ok() tells.
    EditorServer(const std::string& host, const std::string& scenario = "editor_default");
    ~EditorServer();
    EditorServer(const EditorServer&) = delete;
    EditorServer& operator=(const EditorServer&) = delete;

    bool ok() const { return m_server.Ready() && m_server.Where() == m_host + ":62002"; }
    const std::string& host() const { return m_host; }
    // The requests recorded so far, one JSON line each (notes left out).
    std::vector<std::string> Records() const;
    // Waits until at least n requests were recorded (or 5 s passed).
    std::vector<std::string> WaitRecords(size_t n) const;

private:
    std::string m_host;
    TestServerProcess m_server;
};

// The value of a key in a record line ("command": 5 -> "5"); empty if absent.
std::string RecordValue(const std::string& line, const std::string& key);
// The bytes of the record's payload_hex.
std::vector<uint8_t> RecordPayload(const std::string& line);

}  // namespace mirel_test
