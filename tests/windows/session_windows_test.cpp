// What only the Windows program does above the socket layer: the admin
// session's one-second receive time-out inside a message, paths converted
// to the ANSI code page (Windows-1251 here) without best-fit look-alikes,
// and GUID texts read by the system's parser.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "FileLogger.h"
#include "eclientsession.h"
#include "guidtext.h"
#include "mirelplatform.h"
#include "psclientsession.h"
#include "session_fixture.h"
#include "temp_dir.h"

using namespace sessiontest;
using mirel_test::ScriptedPeer;

namespace {

using Clock = std::chrono::steady_clock;

// The measured span runs from code 0, when the session is connected, to code -1, when it ends. The
// header promises 100 bytes and 10 arrive, so the session sits in the middle of a message with 90
// still to come, and only its own time-out can end the wait this early.
TEST(WindowsSession, StalledPayloadIsTheReceiveTimeOut)
{
    const std::string address = "127.0.9.20";
    ScriptedPeer peer(address, 62001);
    // A header that announces 100 bytes, ten of them, then silence.
    peer.Send(Established()).Send(Concat({Header(5, 3, 100), Pattern(10)})).Stall(std::chrono::seconds(4));
    ASSERT_TRUE(peer.Start()) << peer.Error();

    CASClientSession session;
    Recorder recorder;
    // Attached before Run, so that code 0 cannot arrive unrecorded.
    recorder.Attach(session);
    session.IniteIP(Ip(address.c_str()), 3000);
    ASSERT_TRUE(session.Run(nullptr));
    ASSERT_TRUE(recorder.WaitCode(0));
    // Taken only once this thread has seen code 0, possibly a little after the session began
    // waiting. That is why the lower bound below is 900 ms and not a full second.
    const auto connected = Clock::now();
    ASSERT_TRUE(recorder.WaitCode(-1, std::chrono::seconds(3)));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - connected).count();
    // The whole list is compared, so a repeated code or an extra one between 60060 and -1 fails as
    // well.
    EXPECT_EQ(recorder.Codes(), (std::vector<int>{0, 60060, -1}));
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 2500);   // long before the peer's four seconds
}

// The connection codes of a session, as its first slot reports them.
class Codes {
public:
    // Static, so that it can be passed as a plain function; the object comes back through self,
    // the last argument given to SetCallbackCommon.
    static bool Report(int code, void* self)
    {
        auto* codes = static_cast<Codes*>(self);
        {
            std::lock_guard<std::mutex> lock(codes->m_mutex);
            codes->m_codes.push_back(code);
        }
        // Notified after the lock is released, so a woken Wait can take the mutex at once.
        codes->m_changed.notify_all();
        return true;
    }
    // Searches every code reported so far, so one that came before the call counts and returns
    // true immediately. For the same reason a second Wait for the same code does not wait for a
    // new report. Returns false when the time runs out.
    bool Wait(int code, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (int c : m_codes)
                if (c == code) return true;
            return false;
        });
    }
    // Returns a copy made under the lock, so the caller can compare it while reports may still be
    // coming in.
    std::vector<int> All()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_codes;
};

TEST(WindowsSession, EditorAndConsoleStalledPayloadIsTheReceiveTimeOut)
{
    struct Case {
        const char* role;
        const char* address;
        uint16_t port;
        uint16_t magic;
        unsigned establishedGroup;   // group of the "connection established" message (command 2)
        // Each role builds its own session because the two SetCallbackCommon signatures differ in
        // length; the loop then handles both through the base class.
        std::function<std::unique_ptr<mirel::CMirelSession>(Codes*)> make;
    } cases[] = {
        {"editor", "127.0.9.21", 62002, kMagicEditorServer, 3,
         [](Codes* codes) {
             auto s = std::make_unique<CESClientSession>();
             s->SetCallbackCommon(&Codes::Report, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, codes);
             return std::unique_ptr<mirel::CMirelSession>(std::move(s));
         }},
        {"console", "127.0.9.22", 62003, kMagicConsoleServer, 4,
         [](Codes* codes) {
             auto s = std::make_unique<CPSClientSession>();
             // One more empty slot than the editor's call: codes is the ninth argument here and
             // the eighth there. It has to stay last to come back as self.
             s->SetCallbackCommon(&Codes::Report, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  codes);
             return std::unique_ptr<mirel::CMirelSession>(std::move(s));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        ScriptedPeer peer(c.address, c.port);
        // A header that announces 100 bytes, ten of them, then silence.
        peer.Send(mirel_test::Header(c.establishedGroup, 2, 0, 0, 0, c.magic))
            .Send(Concat({mirel_test::Header(1, 0, 100, 0, 0, c.magic), Pattern(10)}))
            .Stall(std::chrono::seconds(4));
        ASSERT_TRUE(peer.Start()) << peer.Error();
        // Declared before the session: locals are destroyed in reverse order, so even when an
        // ASSERT returns early the session goes first and has no dead Codes to report to.
        Codes codes;
        std::unique_ptr<mirel::CMirelSession> session = c.make(&codes);
        session->IniteIP(Ip(c.address), 3000);
        ASSERT_TRUE(session->Run(nullptr));
        ASSERT_TRUE(codes.Wait(0, std::chrono::seconds(5)));
        const auto connected = Clock::now();
        ASSERT_TRUE(codes.Wait(-1, std::chrono::seconds(3)));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - connected).count();
        EXPECT_EQ(codes.All(), (std::vector<int>{0, 60060, -1}));
        EXPECT_GE(waited, 900);
        EXPECT_LT(waited, 2500);   // long before the peer's four seconds
        session.reset();
    }
}

// The Windows-1251 bytes of a text given as UTF-8.
TEST(WindowsText, UTF8PathsBecomeTheANSICodePage)
{
    // The expected bytes hold for this code page only: Ё is the single byte A8 in it, but D0 81 in
    // UTF-8.
    ASSERT_EQ(1251u, GetACP()) << "run with the Russian locale (TARVIK_WINE_LANG=ru_RU.UTF-8)";
    struct Case {
        const char* name;
        // A std::string, not a char pointer, so the case with an embedded NUL keeps all five
        // bytes; from the bare literal it would already be "ab" before the conversion.
        std::string utf8;
        // Empty also stands for a text refused as a whole: in the last case C3 opens a two-byte
        // sequence but a dot follows, and not even the leading "C:\" is returned.
        std::string ansi;
    } cases[] = {
        {"latin", "C:\\data\\a.zip", "C:\\data\\a.zip"},
        {"cyrillic", "C:\\Данные\\Ёлка.zip", "C:\\\xC4\xE0\xED\xED\xFB\xE5\\\xA8\xEB\xEA\xE0.zip"},
        {"up to the first NUL", std::string("ab\0cd", 5), "ab"},
        {"empty", "", ""},
        // No best fit: a u-umlaut would become a plain u and name another file.
        {"missing from the code page", "C:\\über.zip", ""},
        {"not UTF-8", "C:\\\xC3.zip", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ansi, UTF8ToANSI(c.utf8));
    }
}

// The file is created through the wide-character call, which does not depend on the code page, and
// opened through the converted name, so both must name the same file.
TEST(WindowsText, ConvertedCyrillicPathOpensTheFile)
{
    mirel_test::TempDir dir("tarvik_ansi");
    ASSERT_FALSE(dir.Path().empty());
    // Widens the directory byte by byte, which is right only while that path is ASCII. The escapes
    // spell the same name as the UTF-8 literal below.
    const std::wstring wide = std::wstring(dir.Path().begin(), dir.Path().end()) + L"\\\u041F\u0440\u043E\u0435\u043A\u0442.zip";
    {
        std::FILE* f = _wfopen(wide.c_str(), L"wb");
        ASSERT_NE(nullptr, f);
        std::fputs("zip", f);
        // Closing flushes the three buffered bytes, which the size check below relies on.
        std::fclose(f);
    }
    std::FILE* f = File_openRead(UTF8ToANSI(dir.Path() + "\\Проект.zip"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, File_size(f));
    std::fclose(f);
}

TEST(WindowsGuid, OnlyTheBareFormIsReadAndEveryRefusalIsLogged)
{
    // The logger reads its rules once, on first use: this case must be the
    // first user in its process (CTest runs each case alone).
    mirel_test::TempDir dir("tarvik_guid");
    mirel_test::WorkingDirectory cwd(dir.Path());
    ASSERT_TRUE(cwd.ok());
    // The temporary stream is closed at the end of this statement, so the rules are on disk before
    // the first refusal is logged.
    std::ofstream(kLoggerRulesFile) << "server\n";

    struct Case {
        std::string text;
        bool read;
    } cases[] = {
        {"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", true},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", true},
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", false},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", false},
        {"0A1B2C3D4E5F60718293A4B5C6D7E8F9", false},
        {"", false},
    };
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        _GUID out;
        // Filled with a non-zero pattern, so a null result must have been written by the call and
        // not left over from before.
        std::memset(&out, 0x5A, sizeof out);
        StdStringToGuid(c.text, &out);
        if (c.read) {
            const _GUID expected = Str2Uuid(c.text.c_str());
            EXPECT_EQ(0, std::memcmp(&expected, &out, sizeof out));
            // Without this, two parsers that both gave null would pass the comparison above.
            EXPECT_FALSE(uuid_is_null(out));
        } else {
            EXPECT_TRUE(uuid_is_null(out));
            ++refused;
        }
    }

    std::ifstream log(FileLogger::FileName("Admin"));
    ASSERT_TRUE(log.good());
    // The 15 characters are the stamp, as in "07-12:30:45.123". The group may match nothing, which
    // the refused empty text needs.
    const std::regex line(R"([0-9-:.]{15}: error converting (.*) to GUID)");
    std::vector<std::string> texts;
    for (std::string l; std::getline(log, l);) {
        std::smatch m;
        // Every line must match, so a message logged for an accepted text fails here too.
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        texts.push_back(m[1]);
    }
    // Four of the six texts are refused: braces, a last group of 11 digits, no hyphens, and empty.
    // An ASSERT, because texts[0] is read next.
    ASSERT_EQ(static_cast<size_t>(refused), texts.size());
    EXPECT_EQ("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", texts[0]);
}

}  // namespace
