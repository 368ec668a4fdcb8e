// Zip import (streamed upload) and export (body streamed to a file) over
// loopback TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#if !defined(_WIN32)
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <thread>

#include "asclient.h"
#include "session_fixture.h"
#include "temp_dir.h"

using namespace sessiontest;
using mirel_test::ScriptedPeer;

namespace {

// The hosts used in this file do not overlap those of session_test.cpp, which has the same port.
std::string Address(int host) { return "127.0.2." + std::to_string(host); }

class TempDir : public mirel_test::TempDir {
public:
    TempDir() : mirel_test::TempDir("adminzip") {}
};

// Creates the file or replaces its content; empty content leaves a file of zero bytes.
void WriteFile(const std::string& path, const Bytes& content)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened gives an empty result, the same as an empty file, so use it where
// content is expected.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool OnConnect(int, const char*, int, void*) { return true; }

// A connected client against a peer that first sends the session message.
struct Connected {
    CASClient client;
    bool Start(const std::string& address)
    {
        client.SetCallbackConnect(&OnConnect, this);
        if (!client.Connect2(address.c_str(), 3000, nullptr))
            return false;
        // Connect2 returning true does not yet mean a usable connection; sending has to wait until
        // the client reports itself connected.
        return WaitUntil([&] { return client.IsConnected(); });
    }
};

_NavigIdImportCfgUTF8 ImportRecord()
{
    // Zeroed first because the test compares the raw bytes of the whole record with what arrives,
    // including the fields not set here.
    _NavigIdImportCfgUTF8 rec{};
    rec.projectId = 3;
    rec.setId = 4;
    WriteTextField(rec.name, "Конфигурация");
    return rec;
}

}  // namespace

TEST(ZipImport, StreamsTheFileAfterTheRequest)
{
    TempDir dir;
    // Two full blocks of 65535 bytes and a remainder of 100, 131170 bytes in all, so both the
    // repeated block and the short last one are exercised.
    const Bytes big = Pattern(2 * 65535 + 100, 7);
    struct Case {
        const char* name;
        Bytes content;
    } cases[] = {{"empty file", {}}, {"three blocks", big}};
    int host = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++);
        // The host was already advanced above, so the first file is named in81.zip. The number
        // serves only to keep the names distinct.
        const std::string path = dir.File(std::string("in") + std::to_string(host) + ".zip");
        WriteFile(path, c.content);
        ScriptedPeer peer(address, 62001);
        peer.Send(Established()).ReadMessage();
        // With an empty file, the request itself is all there is to read.
        if (!c.content.empty())
            peer.Read(c.content.size());
        peer.Delay(std::chrono::milliseconds(100)).Close();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        Connected conn;
        ASSERT_TRUE(conn.Start(address));
        _NavigIdImportCfgUTF8 rec = ImportRecord();
        // The path is passed as bytes with an explicit length, which leaves out the terminating
        // zero.
        ASSERT_TRUE(conn.client.SendImportConfigByZip(&rec, reinterpret_cast<const uint8_t*>(path.c_str()),
                                                      path.size(), 0));
        std::string last;
        conn.client.GetLasMsg(last);
        EXPECT_TRUE(last.empty());
        ASSERT_TRUE(peer.WaitFinished(std::chrono::seconds(5))) << peer.Error();
        Bytes size;
        mirel_test::AppendLE(size, c.content.size(), 8);
        const Bytes recBytes(reinterpret_cast<const uint8_t*>(&rec), reinterpret_cast<const uint8_t*>(&rec) + sizeof rec);
        // The length of 500 covers the 492-byte record and the 8-byte little-endian file size, but
        // not the file. With the header that makes 524 bytes, and the content follows directly.
        EXPECT_EQ(peer.Received(), Concat({Header(0, 48, 500), recBytes, size, c.content}));
        EXPECT_EQ(peer.Received().size(), 524 + c.content.size());
    }
}

TEST(ZipImport, RefusalsAndErrorTexts)
{
    TempDir dir;
    const std::string address = Address(85);
    ScriptedPeer peer(address, 62001);
    peer.Send(Established()).ReadMessage().Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    // This client never connects, so it has no session to send through.
    CASClient idle;
    _NavigIdImportCfgUTF8 rec = ImportRecord();
    const std::string missing = dir.File("missing.zip");
    const auto* p = reinterpret_cast<const uint8_t*>(missing.c_str());
    EXPECT_FALSE(idle.SendImportConfigByZip(&rec, p, missing.size(), 0)) << "no session";

    Connected conn;
    ASSERT_TRUE(conn.Start(address));
    // The connection is up and the record valid, so only the length of 2 can be the reason for
    // this refusal.
    EXPECT_FALSE(conn.client.SendImportConfigByZip(&rec, p, 2, 0)) << "path of 2 bytes";
    EXPECT_FALSE(conn.client.SendImportConfigByZip(nullptr, p, missing.size(), 0));
    std::string last;
    conn.client.GetLasMsg(last);
    EXPECT_TRUE(last.empty()) << "refusals leave the text unchanged";

    EXPECT_FALSE(conn.client.SendImportConfigByZip(&rec, p, missing.size(), 0));
    // Cleared so that the text compared next can only come from the call and not from an earlier
    // one.
    last.clear();
    conn.client.GetLasMsg(last);
    // The text has 12 characters; the length of 13 makes its terminating zero part of the expected
    // string.
    EXPECT_EQ(last, std::string("ERR_FOPEN_RB", 13));
    EXPECT_TRUE(conn.client.Session()->IsListening()) << "the session stays connected";
    // Nothing of the refused uploads went out: the next message the peer
    // reads is the keep-alive sent now.
    ASSERT_TRUE(conn.client.ResetLogOutTimeSpane());
    ASSERT_TRUE(peer.WaitReceived(kPacketHeaderSize, std::chrono::seconds(5))) << peer.Error();
    EXPECT_EQ(peer.Received(), Message(3, 4));

    conn.client.Shutdown();
    EXPECT_FALSE(conn.client.SendImportConfigByZip(&rec, p, missing.size(), 0));
    last.clear();
    conn.client.GetLasMsg(last);
    // Unlike the file error above, this text is compared without a terminating zero.
    EXPECT_EQ(last, "DONT CONNECTED");
}

TEST(ZipExport, BodyReplacesTargetOnlyWhenComplete)
{
    TempDir dir;
    const Bytes body = Pattern(10000, 5);
    // The 36 bytes of the reply end with the body size: 8 little-endian bytes at offset 28, so 28
    // + 8 = 36. The body follows the message and is not counted in its length.
    Bytes payload(36, 0);
    payload[4] = 2;   // project id echoed
    Bytes size;
    mirel_test::AppendLE(size, body.size(), 8);
    std::copy(size.begin(), size.end(), payload.begin() + 28);
    const Bytes reply = Message(0, 50, payload);
    // Sent straight after the body. It is recognised only if exactly the announced 10000 bytes
    // were consumed before it.
    const Bytes next = Message(0, 23, Pattern(4));

    // When the target cannot be created, the body must still be read and dropped, which is why
    // that row expects no file but does expect the next message. The row with status 5 carries no
    // body at all.
    struct Case {
        const char* name;
        std::string target;
        Bytes stream;
        bool close;
        bool expectFile;
        bool expectNext;
    } cases[] = {
        {"complete", dir.File("a.zip"), Concat({reply, body, next}), true, true, true},
        {"target not creatable", dir.File("no/such/dir.zip"), Concat({reply, body, next}), true, false, true},
        {"close mid-body", dir.File("c.zip"), Concat({reply, Bytes(body.begin(), body.begin() + 4000)}), true, false,
         false},
        {"status 5", dir.File("d.zip"), Message(0, 50, payload, 5), true, false, false},
    };
    int host = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = Address(host++);
        const Bytes old = {'o', 'l', 'd'};
        // The directory of the uncreatable target does not exist, so no old file can be placed
        // there.
        if (c.target.find("/no/") == std::string::npos)
            WriteFile(c.target, old);
        ScriptedPeer peer(address, 62001);
        peer.Send(Established()).Send(c.stream).Delay(std::chrono::milliseconds(100)).Close();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        CASClientSession session;
        Recorder recorder;
        recorder.Attach(session);
        // Set before Run, so the target is known before the export reply can arrive.
        session.SetFolderPathForExportZip(reinterpret_cast<const uint8_t*>(c.target.c_str()), c.target.size());
        session.IniteIP(Ip(address.c_str()), 3000);
        ASSERT_TRUE(session.Run(nullptr));
        ASSERT_TRUE(recorder.WaitCode(-1));
        const auto delivered = recorder.DeliveredMessages();
        ASSERT_GE(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].slot, 13);
        // Holds for the failed rows too: the size comes from the reply and not from the bytes
        // written. Failure shows in the empty path.
        EXPECT_EQ(delivered[0].fileSize, static_cast<long>(body.size()));
        // A body cut by the loss is answered for while the connection is
        // still the owner's current one: before the loss is reported.
        const std::vector<int>& before = delivered[0].codesBefore;
        EXPECT_EQ(std::count(before.begin(), before.end(), mirel::kCodeBroken), 0);
        if (c.expectFile) {
            EXPECT_EQ(delivered[0].path, c.target);
            EXPECT_EQ(ReadFile(c.target), body);
        } else {
            EXPECT_EQ(delivered[0].path, "");
            if (c.target.find("/no/") == std::string::npos) {
                EXPECT_EQ(ReadFile(c.target), old) << "an existing file stays untouched";
            }
        }
        EXPECT_EQ(delivered.size(), c.expectNext ? 2u : 1u);
        if (c.expectNext && delivered.size() == 2) {
            EXPECT_EQ(delivered[1].message, next) << "the stream stayed in step";
        }
        // Takes away the target itself, so the entry count after the loop can be raised only by
        // temporary files.
        std::remove(c.target.c_str());
    }
    EXPECT_EQ(dir.Entries(), 0u) << "no temporary file is left behind";
}

// What the export callbacks received, in order.
struct Exports {
    // Done runs on the session's side while the test thread polls Count, so both go through this
    // lock.
    std::mutex mutex;
    std::vector<std::pair<uint32_t, std::string>> seen;   // project id echoed, path
    static bool Done(_NavigIdGUIDEX* id, long, std::string path, unsigned long, void* self)
    {
        auto* e = static_cast<Exports*>(self);
        std::lock_guard<std::mutex> lock(e->mutex);
        // A result without an id is recorded as project 0, which matches none of the numbers
        // expected below.
        e->seen.emplace_back(id ? id->projectId : 0, path);
        return true;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
};

TEST(ZipExport, ExportsInFlightTogetherEachLandInTheirOwnFile)
{
    // Two requests before the first reply: the replies come in the order of
    // the requests, each with its own body, and each lands where its own
    // request asked.
    TempDir dir;
    const std::string address = Address(95);
    // Builds a reply and its body in one piece. The project number at offset 4 later tells which
    // reply a callback belongs to.
    auto reply = [](unsigned command, uint8_t project, const Bytes& body) {
        Bytes payload(36, 0);
        payload[4] = project;
        Bytes size;
        mirel_test::AppendLE(size, body.size(), 8);
        std::copy(size.begin(), size.end(), payload.begin() + 28);
        return Concat({Message(0, command, payload), body});
    };
    const Bytes bodyA = Pattern(30000, 3), bodyB = Pattern(20000, 9);
    ScriptedPeer peer(address, 62001);
    // The peer answers only after it has read three messages, so all three requests are
    // outstanding when the first reply arrives. Stall then keeps the connection open, so that no
    // loss interferes.
    peer.Send(Established()).ReadMessage().ReadMessage().ReadMessage()
        .Send(Concat({reply(50, 1, bodyA), reply(51, 2, bodyB), reply(50, 3, {})})).Stall();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Connected conn;
    Exports exports;
    // Both kinds of export report to the same list, which shows their order relative to each
    // other.
    conn.client.SetCallbackExportCfg(&Exports::Done, &exports);
    conn.client.SetCallbackExportCfgSet(&Exports::Done, &exports);
    ASSERT_TRUE(conn.Start(address));
    const std::string a = dir.File("a.zip"), b = dir.File("b.zip"), c = dir.File("c.zip");
    _NavigIdGUIDEX id{};
    // The commands alternate between 50, 51 and 50, so the targets must be matched in one order
    // across both commands. The id is the same zeroed record each time; the numbers 1 to 3 come
    // from the replies.
    for (const std::pair<std::string, unsigned>& target : {std::make_pair(a, 50u), {b, 51u}, {c, 50u}}) {
        ASSERT_TRUE(conn.client.GetExportConfig(&id, reinterpret_cast<const uint8_t*>(target.first.c_str()),
                                                target.first.size(), target.second, 0));
    }
    ASSERT_TRUE(WaitUntil([&] { return exports.Count() == 3; }));
    EXPECT_EQ(exports.seen[0], std::make_pair(1u, a));
    EXPECT_EQ(exports.seen[1], std::make_pair(2u, b));
    // A reply without a body writes nothing, but still answers its own
    // request: a later export does not inherit its target.
    EXPECT_EQ(exports.seen[2], std::make_pair(3u, std::string()));
    EXPECT_EQ(ReadFile(a), bodyA);
    EXPECT_EQ(ReadFile(b), bodyB);
    // Just a.zip and b.zip: c.zip was not created, and no temporary file remains.
    EXPECT_EQ(dir.Entries(), 2u);
}

TEST(ZipImport, WriteFailureMidUploadEndsTheConnection)
{
    TempDir dir;
    const std::string address = Address(86);
    const std::string path = dir.File("big.zip");
    // At 32 MiB the file cannot fit into the socket buffers, so the upload is still under way when
    // the peer closes.
    WriteFile(path, Pattern(32 * 1024 * 1024, 3));
    ScriptedPeer peer(address, 62001);
    peer.SetReceiveBufferSize(4096);
    // Takes the request and a little of the file, then goes away.
    peer.Send(Established()).ReadMessage().Read(1000).Close();
    ASSERT_TRUE(peer.Start()) << peer.Error();
    Connected conn;
    ASSERT_TRUE(conn.Start(address));
    _NavigIdImportCfgUTF8 rec = ImportRecord();
    EXPECT_FALSE(conn.client.SendImportConfigByZip(&rec, reinterpret_cast<const uint8_t*>(path.c_str()), path.size(), 0));
    std::string last;
    conn.client.GetLasMsg(last);
#if defined(_WIN32)
    // The Windows program names the Winsock error: "ERR_SOCKET_WRITE 10054".
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), '\0');
    EXPECT_LE(last.size(), 31u);
    // c_str() ends at the terminating zero, so the pattern sees the text without it. The number
    // must not start with 0.
    EXPECT_TRUE(std::regex_match(last.c_str(), std::regex("ERR_SOCKET_WRITE [1-9][0-9]*"))) << last;
#else
    // 16 characters and the terminating zero.
    EXPECT_EQ(last, std::string("ERR_SOCKET_WRITE", 17));
#endif
    // The server would read the next request as file bytes: the connection ends.
    EXPECT_FALSE(conn.client.Session()->IsListening());
    // The client's own state follows once the session has ended, hence a wait here and a direct
    // check of the session above.
    EXPECT_TRUE(WaitUntil([&] { return conn.client.IsDisconnected(); }));
}

#if !defined(_WIN32)
// The dead program's pid comes from a reaped child, which needs fork.
TEST(ZipExport, LeftoversOfEndedProgramsAreRemoved)
{
    // The pid of a process that has surely ended: a child that was reaped.
    const pid_t child = ::fork();
    // _exit leaves the child at once, without running the exit handlers or flushing the buffered
    // output it shares with the test program.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it has been waited for, an ended child still occupies its pid and would look alive to
    // a check of that pid.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());

    TempDir dir;
    // A name is removed only if it ends in .zip in either case, then .part, a pid, an underscore
    // and a number, and that pid no longer runs. The last five rows each break the pattern in one
    // way.
    const struct {
        std::string name;
        bool removed;
    } entries[] = {
        {"a.zip.part" + dead + "_0", true},
        {"other.ZIP.part" + dead + "_12", true},
        {"a.zip.part" + self + "_3", false},        // this program's own export
        {"b.zip.part" + parent + "_1", false},      // a program that still runs
        {"notes.txt.part" + dead + "_0", false},    // not an export's name
        {"c.zip.part" + dead + "_x", false},
        {"c.zip.part" + dead, false},
        {"c.zip.part_0", false},
        {"c.zip", false},
    };
    for (const auto& e : entries)
        WriteFile(dir.File(e.name), {'x'});
    // The argument only points to the directory: a.zip itself does not exist, and leftovers of
    // other targets, such as other.ZIP, are removed as well.
    RemoveStaleExportParts(dir.File("a.zip"));
    for (const auto& e : entries) {
        std::FILE* f = std::fopen(dir.File(e.name).c_str(), "rb");
        EXPECT_EQ(f == nullptr, e.removed) << e.name;
        if (f)
            std::fclose(f);
    }
}
#endif
