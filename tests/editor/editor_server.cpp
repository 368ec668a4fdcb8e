/*
 * Runs the editor test server on port 62002 and reads back the requests it logs. WaitRecords polls
 * Records until enough lines exist, and RecordValue and RecordPayload then pick fields out of one
 * such line.
 */
#include "editor_server.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace mirel_test {

EditorServer::EditorServer(const std::string& host, const std::string& scenario)
    : m_host(host), m_server("editor", {"--host", host, "--port", "62002", "--scenario", scenario})
{
}

EditorServer::~EditorServer() = default;

// Rereads the whole file on each call, so indices count from the first request; a file that cannot
// be opened gives an empty list.
std::vector<std::string> EditorServer::Records() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_server.RecordFile());
    std::string line;
    // Only requests: the file also notes connections and streams it could
    // not read.
    while (std::getline(in, line))
        if (line.find("\"group\": ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// On timeout this returns what it has, so callers must check the size before indexing.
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

std::string RecordValue(const std::string& line, const std::string& key)
{
    // The pattern needs exactly one space after the colon.
    const std::string k = "\"" + key + "\": ";
    const size_t at = line.find(k);
    if (at == std::string::npos)
        return std::string();
    size_t i = at + k.size();
    if (i < line.size() && line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        return line.substr(i + 1, end - i - 1);
    }
    // Unquoted values run to the next comma or brace: "id": 12, yields 12.
    size_t end = i;
    while (end < line.size() && line[end] != ',' && line[end] != '}')
        ++end;
    return line.substr(i, end - i);
}

// Two hex digits make one byte, so 0aff gives 10, 255; a missing field gives no bytes.
std::vector<uint8_t> RecordPayload(const std::string& line)
{
    const std::string hex = RecordValue(line, "payload_hex");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

}  // namespace mirel_test
