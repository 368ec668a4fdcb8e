// However a connection ends, its owner hears of it once: the uploads of the
// three roles and a plain request, each into a peer that stops reading,
// closes or resets, at the head of the message and midway through its body.
// Afterwards the client counts as disconnected and connects again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "asclient.h"
#include "esclient.h"
#include "psclient.h"
#include "scripted_peer.h"
#include "temp_dir.h"
#include "wire_bytes.h"

namespace {

using mirel_test::Bytes;
using mirel_test::Millis;
using mirel_test::ScriptedPeer;

std::string Address(int host) { return "127.0.18." + std::to_string(host); }

// Larger than what the two loopback sockets' buffers hold together, so that
// a peer that stops reading stalls the writer.
constexpr long kFileSize = 32L << 20;
// How much of the stream a peer takes before it acts "midway".
constexpr size_t kMidway = 200000;
// The writer's stall limit in these cases.
constexpr int kStallMs = 300;

// What the owner hears through the client's connect callback.
class Heard {
public:
    static bool Connect(int code, const char*, int, void* self)
    {
        Heard* h = static_cast<Heard*>(self);
        std::lock_guard<std::mutex> lock(h->m_mutex);
        h->m_codes.push_back(code);
        h->m_cv.notify_all();
        return true;
    }
    std::vector<int> Codes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codes;
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_codes.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_codes;
};

enum class PeerDoes { StopReading, Close, Reset };
enum class At { Head, Midway };

struct Case {
    const char* name;
    PeerDoes does;
    At at;
};

const Case kCases[] = {
    {"stops reading at the head", PeerDoes::StopReading, At::Head},
    {"stops reading midway", PeerDoes::StopReading, At::Midway},
    {"closes at the head", PeerDoes::Close, At::Head},
    {"closes midway", PeerDoes::Close, At::Midway},
    {"resets at the head", PeerDoes::Reset, At::Head},
    {"resets midway", PeerDoes::Reset, At::Midway},
};

void Script(ScriptedPeer& peer, const Bytes& established, const Case& c)
{
    peer.SetReceiveBufferSize(4096);
    peer.Send(established).Read(c.at == At::Head ? 10 : kMidway);
    switch (c.does) {
    case PeerDoes::StopReading: peer.Stall(); break;
    case PeerDoes::Close: peer.Close(); break;
    case PeerDoes::Reset: peer.Reset(); break;
    }
}

// A sparse file of kFileSize bytes.
std::string MakeFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    std::fseek(f, kFileSize - 1, SEEK_SET);
    std::fputc(0, f);
    std::fclose(f);
    return path;
}

// One role: its client, the session message its server sends first, and the
// transfer under test (false when it did not go out whole).
template <class Client>
struct Role {
    uint16_t port;
    Bytes established;
    std::function<bool(Client&, const std::string& folder)> transfer;
};

template <class Client>
void RunCases(const Role<Client>& role, int firstHost)
{
    mirel_test::TempDir dir("connend");
    ASSERT_FALSE(dir.Path().empty());
    int host = firstHost;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++), next = Address(host++);
        ScriptedPeer peer(address, role.port);
        Script(peer, role.established, c);
        ASSERT_TRUE(peer.Start()) << peer.Error();
        ScriptedPeer after(next, role.port);
        after.Send(role.established).Stall();
        ASSERT_TRUE(after.Start()) << after.Error();

        Heard heard;
        Client client;
        client.SetCallbackConnect(&Heard::Connect, &heard);
        ASSERT_TRUE(client.Connect2(address.c_str(), 3000, nullptr));
        ASSERT_TRUE(heard.WaitFor(1));
        ASSERT_TRUE(client.IsConnected());
        client.Session()->SetMessageStallMs(kStallMs);

        EXPECT_FALSE(role.transfer(client, dir.Path()));
        // The end is reported before the client counts as disconnected, so
        // nothing comes after this.
        ASSERT_TRUE(mirel_test::WaitUntil([&] { return client.IsDisconnected(); }, Millis(20000)));
        const std::vector<int> codes = heard.Codes();
        ASSERT_EQ(codes.size(), 2u) << "exactly one end";
        EXPECT_EQ(codes[0], mirel::kCodeConnected);
        EXPECT_GT(codes[1], 0) << "an end code";
        if (c.does == PeerDoes::StopReading) {
            EXPECT_EQ(codes[1], mirel::kCodeWriteFailed);
        }

        // Nothing is left over of the ended connection.
        ASSERT_TRUE(client.Connect2(next.c_str(), 3000, nullptr));
        ASSERT_TRUE(heard.WaitFor(3));
        EXPECT_EQ(heard.Codes()[2], mirel::kCodeConnected);
        EXPECT_TRUE(client.IsConnected());
    }
}

_NavigIdImportCfgUTF8 ImportRecord()
{
    _NavigIdImportCfgUTF8 rec{};
    rec.projectId = 3;
    rec.setId = 4;
    return rec;
}

}  // namespace

TEST(ConnectionEnd, AdminImport)
{
    Role<CASClient> role{62001, mirel_test::Message(3, 2), [](CASClient& client, const std::string& folder) {
                             const std::string path = MakeFile(folder + "/import.zip");
                             _NavigIdImportCfgUTF8 rec = ImportRecord();
                             return client.SendImportConfigByZip(&rec, reinterpret_cast<const uint8_t*>(path.c_str()),
                                                                 path.size(), 0);
                         }};
    RunCases(role, 2);
}

TEST(ConnectionEnd, AdminPlainRequest)
{
    Role<CASClient> role{62001, mirel_test::Message(3, 2), [](CASClient& client, const std::string&) {
                             Bytes big = mirel_test::Message(3, 4, Bytes(static_cast<size_t>(kFileSize)));
                             return client.SendCommand(reinterpret_cast<char*>(big.data()), static_cast<int>(big.size()));
                         }};
    RunCases(role, 30);
}

TEST(ConnectionEnd, EditorUpload)
{
    Role<CESClient> role{62002, mirel_test::Message(3, 2, {}, 0, 0, kMagicEditorServer),
                         [](CESClient& client, const std::string& folder) {
                             MakeFile(folder + "/config.bin");
                             return client.SetFolderPathForTx(folder.c_str()) &&
                                    client.SendObjectFile(121, _GUID{}, 24, ".bin");
                         }};
    RunCases(role, 60);
}

TEST(ConnectionEnd, ConsoleUpload)
{
    Role<CPSClient> role{62003, mirel_test::Message(4, 2, {}, 0, 0, kMagicConsoleServer),
                         [](CPSClient& client, const std::string& folder) {
                             const std::string path = MakeFile(folder + "/firmware.bnm");
                             return client.CtrlUpload(18, 1, 3, path.c_str(), false, 1);
                         }};
    RunCases(role, 90);
}
