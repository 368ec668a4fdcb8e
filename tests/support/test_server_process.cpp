/*
 * Starts the server process, then polls its ready file every 10 ms until a READY line, an EXIT
 * line or the deadline settles the outcome. The constructor leaves a failure in m_error, and
 * StartPlatform and StopPlatform do the system-specific work.
 */
#include "test_server_process.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace mirel_test {

namespace {

// A file that does not exist yet reads as empty text, so polling simply goes on.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TestServerProcess::TestServerProcess(const std::string& role, const std::vector<std::string>& arguments,
                                     int timeoutMs)
    : m_dir("mirel_server")
{
    if (m_dir.Path().empty()) {
        m_error = "no temporary folder";
        return;
    }
    m_readyFile = m_dir.File("ready.txt");
    std::vector<std::string> argv = {"--role", role};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"--record", ServerPath(RecordFile()), "--ready-file", ServerPath(m_readyFile)});
    if (!StartPlatform(argv)) {
        if (m_error.empty())
            m_error = "the server could not be started";
        return;
    }
    m_running = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::string text = ReadAll(m_readyFile);
        // Without the newline the line may be half written. For "READY h:80\n" end is 10, and
        // substr(6, 4) gives "h:80".
        const size_t end = text.find('\n');
        if (text.rfind("READY ", 0) == 0 && end != std::string::npos) {
            m_where = text.substr(6, end - 6);
            m_ready = true;
            return;
        }
        if (text.find("EXIT\n") != std::string::npos) {
            m_error = "the server ended before it listened";
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = "the server did not listen in time";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
}

TestServerProcess::~TestServerProcess()
{
    // Runs before m_dir is destroyed, so the ready file can still be read for EXIT.
    Stop();
}

bool TestServerProcess::Exited() const
{
    return ReadAll(m_readyFile).find("EXIT\n") != std::string::npos;
}

bool TestServerProcess::Stop(int timeoutMs)
{
    if (!m_running)
        return true;
    // After a time-out m_running stays true, so a later call, the destructor's included, tries
    // again.
    m_running = !StopPlatform(timeoutMs);
    return !m_running;
}

}  // namespace mirel_test
