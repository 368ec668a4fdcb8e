// The project's test server (tools/mirel_test_server) as a process of its
// own for one test, on either system: started with the build machine's
// python on a loopback address, ready once it has written its READY line
// into a file, and stopped (and waited for) when the object goes. Its record
// and ready files live in a temporary folder of the object, removed with it.
//
// The Linux build spawns the server as a child that ends with its parent.
// The Windows build runs under wine, where the server is a Unix process the
// test can neither wait for nor signal: it is given a stop file to end on
// and Unix paths, and should the test die it ends with wine's server, which
// is the process a program under wine finds behind /proc/self.
#pragma once

#include <string>
#include <vector>

#include "temp_dir.h"

namespace mirel_test {

class TestServerProcess {
public:
    // role: "admin", "editor" or "console"; the arguments after the role
    // (--host, --port, --scenario ...); a path among them must be given in
    // the server's form (ServerPath). The server records every request in
    // RecordFile(). Waits up to timeoutMs for READY.
    TestServerProcess(const std::string& role, const std::vector<std::string>& arguments, int timeoutMs = 15000);
    ~TestServerProcess();
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    bool Ready() const { return m_ready; }
    // "host:port" of the READY line; empty before.
    const std::string& Where() const { return m_where; }
    // Why it is not ready.
    const std::string& Error() const { return m_error; }
    // The server's record file (one JSON line per request), as this program
    // names it.
    std::string RecordFile() const { return m_dir.File("record.jsonl"); }
    // A path of this program as the server names it.
    static std::string ServerPath(const std::string& path);

    // Stops the server and waits up to timeoutMs for its end; true when it
    // has ended. Also done by the destructor.
    bool Stop(int timeoutMs = 5000);

private:
    bool StartPlatform(const std::vector<std::string>& argv);   // platform part
    bool StopPlatform(int timeoutMs);
    bool Exited() const;

    TempDir m_dir;
    std::string m_readyFile;
    std::string m_where;
    std::string m_error;
    bool m_ready = false;
    bool m_running = false;
    long long m_pid = -1;
};

}  // namespace mirel_test
