// Filter rules, log line format and the logger's files.
#include "FileLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <process.h>
// The Windows runtime spells this function with an underscore; the macro lets the file name check
// below use one spelling.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "temp_dir.h"

namespace {

// A line is trimmed, dropped if empty or starting with #, then split at the first colon, semicolon
// or dot. The left part is read as a number that stops at the first non-digit and is capped at the
// largest int; the right part becomes the area in lower case. Without a separator the whole line
// is the area and the level is 0.
TEST(FilterRules, ParseLine)
{
    const struct {
        const char* line;
        bool isRule;
        int level;
        const char* area;
    } cases[] = {
        {"lib_connect", true, 0, "lib_connect"},
        {"  Lib_Connect\t", true, 0, "lib_connect"},
        {"0:lib_connect", true, 0, "lib_connect"},
        {"1:server", true, 1, "server"},
        {"-3;Request", true, -3, "request"},
        {"+2.callback", true, 2, "callback"},
        {"  7 :login_gui", true, 7, "login_gui"},    // leading blanks and digits, then stop
        {"2; request", true, 2, " request"},        // not trimmed again: matches no call
        {"x:server", true, 0, "server"},            // no digits gives 0
        {"12ab:server", true, 12, "server"},
        {"1:a.b", true, 1, "a.b"},                  // only the first separator counts
        {"a.b:c", true, 0, "b:c"},
        {"callback\r", true, 0, "callback\r"},      // only blanks and tabs are trimmed
        {"99999999999:server", true, 2147483647, "server"},
        {"", false, 0, ""},
        {" \t ", false, 0, ""},
        {"# comment", false, 0, ""},
        {"   #indented comment", false, 0, ""},
    };
    for (const auto& c : cases) {
        FilterItem item;
        ASSERT_EQ(c.isRule, FileLoggerHelper::ParseFilterLine(c.line, item)) << '"' << c.line << '"';
        // For lines that are not rules the level and area in the table are fillers and are not
        // compared.
        if (!c.isRule) continue;
        EXPECT_EQ(c.level, item.level) << '"' << c.line << '"';
        EXPECT_EQ(c.area, item.area) << '"' << c.line << '"';
    }
}

// The second argument is a set of characters to strip from both ends; blanks inside the text stay.
TEST(FilterRules, TrimLine)
{
    EXPECT_EQ("a b", FileLoggerHelper::TrimLine(" \ta b\t ", " \t"));
    EXPECT_EQ("", FileLoggerHelper::TrimLine(" \t\t", " \t"));
    EXPECT_EQ("", FileLoggerHelper::TrimLine("", " \t"));
    EXPECT_EQ("x", FileLoggerHelper::TrimLine("x", " \t"));
}

TEST(FilterRules, OrderedByLevelThenArea)
{
    FilterRuleSet set{{1, "b"}, {-1, "z"}, {1, "a"}, {0, "m"}, {1, "a"}};
    // The repeated {1, "a"} is stored once, so five entries give four. The assertion also guards
    // the four iterator steps below.
    ASSERT_EQ(4u, set.size());
    auto it = set.begin();
    EXPECT_EQ((FilterItem{-1, "z"}), *it++);
    EXPECT_EQ((FilterItem{0, "m"}), *it++);
    EXPECT_EQ((FilterItem{1, "a"}), *it++);
    EXPECT_EQ((FilterItem{1, "b"}), *it++);
}

// A level of 0 or more is printed one higher, so 0 gives "1." and 9 gives "10."; negative levels
// print no number. A null text gives a line with only the stamp.
TEST(LogLine, Format)
{
    const struct {
        int level;
        const char* text;
        const char* line;
    } cases[] = {
        {-1, "Socket created", "18-09:05:07.042: Socket created\n"},
        {0, "text", "18-09:05:07.042: 1. text\n"},
        {9, "Готово", "18-09:05:07.042: 10. Готово\n"},
        {-5, "low", "18-09:05:07.042: low\n"},
        {-1, nullptr, "18-09:05:07.042: \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, FileLogger::FormatLine("18-09:05:07.042", c.level, c.text)) << c.level;
}

// The stamp is day of month, then hours, minutes, seconds and milliseconds, padded with zeros to a
// fixed 15 characters.
TEST(LogLine, TimeStamp)
{
    EXPECT_EQ("01-00:00:00.000", FileLoggerPlatform::FormatTimeStamp(1, 0, 0, 0, 0));
    EXPECT_EQ("31-23:59:59.999", FileLoggerPlatform::FormatTimeStamp(31, 23, 59, 59, 999));
    EXPECT_EQ("07-08:09:05.010", FileLoggerPlatform::FormatTimeStamp(7, 8, 9, 5, 10));

    std::string now;
    FileLoggerPlatform::GetCurrentTimeStr(now);
    // The real clock can only be checked by shape. The seconds pattern also admits a leap second
    // of 60.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"([0-3][0-9]-[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3})"))) << now;
}

// Bits are shown highest first in groups of four. UIDListDump takes a start index and a count, so
// (1, 2) prints the second and third ids.
TEST(LogDumps, BitsBytesAndIds)
{
    EXPECT_EQ("0000 0000", Logger::BitDump(0));
    EXPECT_EQ("1010 0101", Logger::BitDump(0xA5));
    EXPECT_EQ("1111 1111", Logger::BitDump(0xFF));
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x7c};
    EXPECT_EQ("0A FF 00 7C", Logger::StringDump(bytes, 4));
    EXPECT_EQ("", Logger::StringDump(bytes, 0));
    const uint16_t ids[] = {0x1, 0xAF, 0x1234, 0xFFFF};
    EXPECT_EQ("00AF 1234", Logger::UIDListDump(ids, 1, 2));
    EXPECT_EQ("0001 00AF 1234 FFFF", Logger::UIDListDump(ids, 0, 4));
}

// Each case runs in a fresh temporary working directory, where the helper
// looks for its rules file and writes its logs.
class LoggerFiles : public ::testing::Test {
protected:
    // The folder must exist before it can become the working directory. A failed assertion here
    // makes googletest skip the test body.
    void SetUp() override
    {
        m_dir = std::make_unique<mirel_test::TempDir>("tarvik_logger");
        ASSERT_FALSE(m_dir->Path().empty());
        m_cwd = std::make_unique<mirel_test::WorkingDirectory>(m_dir->Path());
        ASSERT_TRUE(m_cwd->ok());
    }
    // Also runs when SetUp() stopped early; resetting an empty pointer does nothing.
    void TearDown() override
    {
        m_cwd.reset();   // leave the folder before it is removed
        m_dir.reset();
    }
    // Binary mode keeps carriage returns exactly as given. The temporary stream closes at the end
    // of the statement, so a helper built afterwards finds the complete file.
    static void WriteRules(const std::string& text)
    {
        std::ofstream(kLoggerRulesFile, std::ios::binary) << text;
    }
    static bool Exists(const std::string& path)
    {
        std::error_code error;
        // With an error code the call reports a failure as false instead of throwing.
        return std::filesystem::exists(path, error);
    }
    // As text: the Windows program ends its log lines as Windows does.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        // A file that could not be opened adds nothing, so the result is an empty string.
        s << in.rdbuf();
        return s.str();
    }

    // Declared before m_cwd because members are destroyed in reverse order: the working directory
    // is restored first here too.
    std::unique_ptr<mirel_test::TempDir> m_dir;
    std::unique_ptr<mirel_test::WorkingDirectory> m_cwd;
};

TEST_F(LoggerFiles, WithoutRulesNothingIsLoggedAndNoFileIsMade)
{
    // The null entry means no rules file and has to come first, since later turns leave one
    // behind. Its cast gives the list a single element type.
    for (const char* rules : {static_cast<const char*>(nullptr), "", "# only a comment\n\n   \n\t#another\n"}) {
        if (rules) WriteRules(rules);
        FileLoggerHelper helper;
        EXPECT_FALSE(helper.IsEnabled());
        EXPECT_EQ(nullptr, helper.GetLogger("mirelnetlib"));
        EXPECT_EQ(nullptr, helper.GetLogger("Pult"));
        EXPECT_FALSE(Exists(FileLogger::FileName("mirelnetlib")));
        EXPECT_FALSE(Exists(FileLogger::FileName("Pult")));
    }
}

// Instance() is one object for the whole process, unlike the local helpers in the other tests, so
// no rules are written for it here.
TEST_F(LoggerFiles, ProcessWideHelperWithoutRulesHandsOutNothing)
{
    EXPECT_EQ(nullptr, FileLoggerHelper::GetLoggerStatic("mirelnetlib"));
    EXPECT_EQ(&FileLoggerHelper::Instance(), &FileLoggerHelper::Instance());
    EXPECT_FALSE(Logger::LoggerCheck(-1, "lib_connect"));
    EXPECT_FALSE(Exists(FileLogger::FileName("mirelnetlib")));
}

// A message matches when its level plus one equals the rule's level: level 0 passes "1:server",
// and level -1 passes a rule without a number. The final rule has no line end and must still be
// read.
TEST_F(LoggerFiles, RulesSelectLevelAndAreaCaseInsensitively)
{
    WriteRules("  Lib_Connect\t\n1:server\n2; request\ncallback\r\n" + std::string(110, 'x') + "_long_area\n# x\nlast");
    FileLoggerHelper helper;
    ASSERT_TRUE(helper.IsEnabled());
    auto log = helper.GetLogger("mirelnetlib");
    ASSERT_NE(nullptr, log);
    EXPECT_EQ(log, helper.GetLogger("mirelnetlib"));  // one logger per name
    EXPECT_NE(log, helper.GetLogger("MirelNetLib"));  // names are case-sensitive
    EXPECT_EQ("mirelnetlib_" + std::to_string(getpid()) + ".log.txt", FileLogger::FileName("mirelnetlib"));

    log->SaveMessage(-1, "LIB_CONNECT", "one");
    log->SaveMessage(0, "server", "two");
    log->SaveMessage(-1, "server", "not written: level differs");
    log->SaveMessage(1, "request", "not written: the area begins with a blank");
    // The rules file is read as text: on Windows a line end of carriage
    // return and line feed is one line end, on Linux the return stays in the
    // area.
    log->SaveMessage(-1, "callback", "CRLF");
    // The area is 120 characters long and must be compared without being cut.
    log->SaveMessage(-1, (std::string(110, 'x') + "_long_area").c_str(), "three");
    log->SaveMessage(-1, "last", "four");
    log->SaveMessage(-1, nullptr, "not written: no rule for the empty area");
    log->SaveMessage(-1, "lib_connect", nullptr);

    const std::string text = Read(FileLogger::FileName("mirelnetlib"));
    const std::string stamp = R"([0-3][0-9]-[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3})";
#if defined(_WIN32)
    const std::string crlf = stamp + ": CRLF\n";
#else
    // Here the rule's area is "callback" plus a carriage return, so the message is filtered out
    // and no line is expected.
    const std::string crlf;
#endif
    // regex_match must cover the whole text, so an extra, missing or reordered line fails the
    // test.
    EXPECT_TRUE(std::regex_match(text, std::regex(stamp + ": one\n" + stamp + ": 1\\. two\n" + crlf + stamp +
                                                  ": three\n" + stamp + ": four\n" + stamp + ": \n")))
        << text;
}

// The first successful check uses up the matching rule, whatever the case of the area. Later
// callback messages are dropped while the lib_connect rule keeps working.
TEST_F(LoggerFiles, CheckAndResetHoldsOnce)
{
    WriteRules("callback\nlib_connect\n");
    FileLoggerHelper helper;
    auto log = helper.GetLogger("Pult");
    ASSERT_NE(nullptr, log);
    EXPECT_TRUE(log->CheckAndReset(-1, "Callback"));
    EXPECT_FALSE(log->CheckAndReset(-1, "callback"));
    log->SaveMessage(-1, "callback", "gone");
    log->SaveMessage(-1, "lib_connect", "kept");
    const std::string text = Read(FileLogger::FileName("Pult"));
    EXPECT_EQ(std::string::npos, text.find("gone"));
    EXPECT_NE(std::string::npos, text.find("kept"));
}

TEST_F(LoggerFiles, PlainMessageAndTimeIgnoreTheRules)
{
    // No message here uses this rule, but without one GetLogger() would return null.
    WriteRules("server\n");
    FileLoggerHelper helper;
    auto log = helper.GetLogger("Admin");
    ASSERT_NE(nullptr, log);
    log->SaveMessage("always");
    log->SaveCurrentTime();
    const std::string text = Read(FileLogger::FileName("Admin"));
    // SaveCurrentTime() writes the 15-character stamp alone, with no line end after it.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([0-9-:.]{15}: always\n[0-9-:.]{15})"))) << text;
}

TEST_F(LoggerFiles, AFileThatCannotBeMadeDropsItsLines)
{
    WriteRules("server\n");
    FileLoggerHelper helper;
    // Must come before GetLogger(), so that the name is already taken when the logger tries to
    // open its file.
    ASSERT_TRUE(std::filesystem::create_directory(FileLogger::FileName("Blocked")));  // a directory in the file's place
    auto log = helper.GetLogger("Blocked");
    ASSERT_NE(nullptr, log);
    EXPECT_FALSE(log->IsOpen());
    // Level and area match the rule, so it is the unopened file and not the filter that drops the
    // line.
    log->SaveMessage(-1, "server", "dropped");  // must not crash or throw
}

}  // namespace
