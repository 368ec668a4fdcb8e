// The file logger. A process-wide FileLoggerHelper reads the rules file
// "logger_filter.txt" from the working directory once, on first use, and
// hands out named FileLogger objects; each writes "<name>_<pid>.log.txt" in
// the working directory. Without rules nothing is logged and no file is made.
//
// Usage:
//     if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib"))
//         log->SaveMessage(-1, "lib_connect", "Socket created");
//
// A rule of level L enables messages logged with level L - 1, so the plain
// rule line "lib_connect" enables SaveMessage(-1, "lib_connect", ...).
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

// One rule: a level and a lower-case area.
struct FilterItem {
    int level = 0;
    std::string area;

    bool operator<(const FilterItem& other) const
    {
        return level != other.level ? level < other.level : area < other.area;
    }
    bool operator==(const FilterItem& other) const { return level == other.level && area == other.area; }
};

using FilterRuleSet = std::set<FilterItem>;

constexpr const char* kLoggerRulesFile = "logger_filter.txt";

class FileLogger {
public:
    // Opens (creates or empties) FileName(name) for writing. A file that
    // cannot be opened leaves the logger failed: its writes are dropped.
    FileLogger(const std::string& name, std::shared_ptr<FilterRuleSet> rules);
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // Writes one line when the rules hold (level + 1, area in lower case).
    // A null area or text counts as empty.
    void SaveMessage(int level, const char* area, const char* text);
    // Writes one line without level prefix and without asking the rules.
    void SaveMessage(const char* text);
    // Writes the time stamp alone (no separator, no line end).
    void SaveCurrentTime();
    // True when the rule (level + 1, area in lower case) exists; the rule is
    // then removed, so it holds only once.
    bool CheckAndReset(int level, const char* area);

    bool IsOpen() const { return m_stream.is_open() && m_stream.good(); }

    // "<name>_<pid>.log.txt"
    static std::string FileName(const std::string& name);
    // One log line: time stamp, ": ", "<level + 1>. " when level + 1 > 0,
    // the text and a line end.
    static std::string FormatLine(const std::string& timeStamp, int level, const char* text);

private:
    void WriteLine(const std::string& line);

    std::ofstream m_stream;
    std::shared_ptr<FilterRuleSet> m_rules;
};

class FileLoggerHelper {
public:
    // GetLogger on the process-wide helper, which is made on first use and
    // never destroyed, so threads may log until the process is gone.
    static std::shared_ptr<FileLogger> GetLoggerStatic(const std::string& name);
    static FileLoggerHelper& Instance();

    // Empty registry, the rules read from kLoggerRulesFile in the working
    // directory, then the platform's start-up hook.
    FileLoggerHelper();
    FileLoggerHelper(const FileLoggerHelper&) = delete;
    FileLoggerHelper& operator=(const FileLoggerHelper&) = delete;

    // Empty when logging is off; otherwise the logger registered under name
    // (exact, case-sensitive), made on first request.
    std::shared_ptr<FileLogger> GetLogger(const std::string& name);

    // Rebuilds the rule set from kLoggerRulesFile.
    void LoadFilterRules();
    // Change hook for the platform part: reloads the rules of the helper
    // passed as context.
    static void Update(void* context);

    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }

    // The line without leading and trailing characters from chars.
    static std::string TrimLine(const std::string& line, const std::string& chars);
    // One line of the rules file: false for a blank or comment line;
    // otherwise the rule in out ([level sep] area, sep one of ":;.").
    static bool ParseFilterLine(const std::string& line, FilterItem& out);

private:
    std::map<std::string, std::shared_ptr<FileLogger>> m_loggers;
    std::shared_ptr<FilterRuleSet> m_rules;
    std::atomic<bool> m_enabled{false};
};

// Small helpers for log texts.
namespace Logger {
// CheckAndReset on the "mirelnetlib" logger; false without that logger.
bool LoggerCheck(int level, const char* area);
// "0101 1100": the eight bits from the highest, a blank after the fourth.
std::string BitDump(uint8_t value);
// "0A FF 00": two-digit upper-case hex, single blanks between.
std::string StringDump(const uint8_t* data, unsigned count);
// "00AF 1234": list[first .. first + count - 1] as four-digit upper-case hex.
std::string UIDListDump(const uint16_t* list, unsigned first, unsigned count);
}  // namespace Logger

// The platform part (FileLoggerLinux.cpp and its Windows twin).
class FileLoggerPlatform {
public:
    static int GetProcessID();
    // Replaces out by the local time as DD-HH:MM:SS.mmm.
    static void GetCurrentTimeStr(std::string& out);
    // Start-up hook; the rules file is not watched, so change is never called.
    static void InitPlatform(void (*change)(void*), void* context);
    // DD-HH:MM:SS.mmm from its parts, each zero-filled.
    static std::string FormatTimeStamp(int day, int hour, int minute, int second, int millisecond);
};

// The three process-wide locks: the registry, the rule set, the file writes.
// They never nest. Made on first use and never destroyed.
class CReadWriteSemaphore;
CReadWriteSemaphore& FileLoggerSection();
CReadWriteSemaphore& FilterUpdateSection();
CReadWriteSemaphore& FileWriteSection();
