/*
 * Runs the test server as a child process for the length of one test and reads back the requests
 * it has noted. The constructor starts the child with its standard output on a pipe and waits for
 * a READY line, which decides m_ok. From then on the record file is the way back: WaitRecords
 * polls it through Records, and the two free functions pick values out of a line by plain text
 * search. The destructor stops the child before it removes the file and its directory.
 */
#include "editor_server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mirel_test {

EditorServer::EditorServer(const std::string& host, const std::string& scenario) : m_host(host)
{
    char dir[] = "/tmp/mirel_es_XXXXXX";
    if (!mkdtemp(dir))
        return;
    // Set as soon as the directory exists, so the destructor removes it even if a later step
    // fails.
    m_record = std::string(dir) + "/record.jsonl";
    int out[2];
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {MIREL_PYTHON, MIREL_TEST_SERVER, "--role", "editor", "--host", host,
                                     "--port", "62002", "--scenario", scenario, "--record", m_record,
                                     "--exit-with-parent"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change before the spawn.
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, MIREL_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child now holds the writing end. If the parent kept its copy, read would never report
    // end of file when the child dies early.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return;
    }
    m_pid = pid;
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        // A timeout just goes round again, so the 15 second limit is checked about every 100 ms.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        // The line may arrive in pieces; they are joined until a newline is seen.
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    m_ok = line.rfind("READY " + host + ":62002", 0) == 0;
}

EditorServer::~EditorServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waits for the process to be gone, so it no longer writes the record or holds its port.
        waitpid(m_pid, &status, 0);
    }
    if (!m_record.empty()) {
        std::remove(m_record.c_str());
        rmdir(m_record.substr(0, m_record.rfind('/')).c_str());
    }
}

std::vector<std::string> EditorServer::Records() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_record);
    std::string line;
    // Only requests: the file also notes connections and streams it could
    // not read.
    while (std::getline(in, line))
        if (line.find("\"group\": ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Returns all records so far, which may be more than n, or fewer after 5 seconds. With n = 0 it
// reads once and does not wait.
std::vector<std::string> EditorServer::WaitRecords(size_t n) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> lines = Records();
    while (lines.size() < n && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lines = Records();
    }
    return lines;
}

// Finds the first "key": in the line. A quoted value ends at the next quote, with no handling of
// escapes; any other ends at a comma or brace, so "command": 14, gives 14. A missing key gives an
// empty string.
std::string RecordValue(const std::string& line, const std::string& key)
{
    const std::string k = "\"" + key + "\": ";
    const size_t at = line.find(k);
    if (at == std::string::npos)
        return std::string();
    size_t i = at + k.size();
    if (i < line.size() && line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        return line.substr(i + 1, end - i - 1);
    }
    size_t end = i;
    while (end < line.size() && line[end] != ',' && line[end] != '}')
        ++end;
    return line.substr(i, end - i);
}

std::vector<uint8_t> RecordPayload(const std::string& line)
{
    const std::string hex = RecordValue(line, "payload_hex");
    std::vector<uint8_t> bytes;
    // Two digits make one byte, so 0e00 becomes 14 and 0; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

}  // namespace mirel_test
