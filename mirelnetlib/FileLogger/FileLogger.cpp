/*
 * Writes log lines to one text file per logger name and process, letting levelled messages through
 * only when a rule names their level and area. FileLoggerHelper reads the rules, creates the
 * loggers and shares one rule set with all of them, so a reload also reaches loggers already
 * handed out. Separate locks guard the logger map, the rules and the file output, and no function
 * here holds two of them at once. The Logger functions at the end offer a one-time rule check and
 * text dumps of binary data.
 */
#include "FileLogger.h"

#include "RWLock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// The locks and the helper are made on first use and never destroyed: a
// thread that logs while the process exits still finds them intact.
CReadWriteSemaphore& FileLoggerSection()
{
    static CReadWriteSemaphore* lock = new CReadWriteSemaphore;
    return *lock;
}

CReadWriteSemaphore& FilterUpdateSection()
{
    // Guards the shared rule set: lookups read, while reloading and CheckAndReset write.
    static CReadWriteSemaphore* lock = new CReadWriteSemaphore;
    return *lock;
}

CReadWriteSemaphore& FileWriteSection()
{
    // One lock for the streams of all loggers, so writers to different files also wait for each
    // other.
    static CReadWriteSemaphore* lock = new CReadWriteSemaphore;
    return *lock;
}

namespace {

// Rules and lookups both pass through here, which makes areas match regardless of ASCII case.
// Other bytes stay as they are, and null counts as an empty area.
std::string LowerAscii(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Base-ten number with leading blanks and a sign; stops at the first other
// character, no digits gives 0; clamped to int.
int ParseLevel(const std::string& text)
{
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// FileLogger

FileLogger::FileLogger(const std::string& name, std::shared_ptr<FilterRuleSet> rules)
    : m_stream(FileName(name), std::ios::out | std::ios::trunc), m_rules(std::move(rules))
{
}

// The name "net" in process 42 gives net_42.log.txt, so processes running side by side do not
// truncate each other's files.
std::string FileLogger::FileName(const std::string& name)
{
    return name + "_" + std::to_string(FileLoggerPlatform::GetProcessID()) + ".log.txt";
}

std::string FileLogger::FormatLine(const std::string& timeStamp, int level, const char* text)
{
    std::string line = timeStamp;
    line += ": ";
    // Levels count from 0 in the code and from 1 in the file: level 2 is written as "3. ". A
    // negative level leaves the number out.
    if (level >= 0 && level < INT_MAX) {
        line += std::to_string(level + 1);
        line += ". ";
    }
    if (text) line += text;
    line += '\n';
    return line;
}

// The caller holds FileWriteSection. The flush hands each line to the system at once, so it
// survives a crash of the process.
void FileLogger::WriteLine(const std::string& line)
{
    m_stream << line;
    m_stream.flush();
}

void FileLogger::SaveMessage(int level, const char* area, const char* text)
{
    if (level == INT_MAX || !m_rules) return;  // level + 1 would not exist
    // Rules use the printed level, so level 2 with area "Net" needs the rule 3:net. The match is
    // exact: that rule lets no other level through.
    const FilterItem key{level + 1, LowerAscii(area)};
    bool enabled;
    {
        // Released before the file is written, so slow output does not hold up a reload of the
        // rules.
        ReadLocker lock(FilterUpdateSection());
        enabled = m_rules->count(key) != 0;
    }
    if (!enabled) return;
    WriteLocker lock(FileWriteSection());
    std::string stamp;
    // Taken under the write lock, so that stamps are taken in the order in which the lines are
    // written.
    FileLoggerPlatform::GetCurrentTimeStr(stamp);
    WriteLine(FormatLine(stamp, level, text));
}

void FileLogger::SaveMessage(const char* text)
{
    WriteLocker lock(FileWriteSection());
    std::string stamp;
    FileLoggerPlatform::GetCurrentTimeStr(stamp);
    // This overload asks no rules; -1 makes FormatLine omit the level.
    WriteLine(FormatLine(stamp, -1, text));
}

void FileLogger::SaveCurrentTime()
{
    WriteLocker lock(FileWriteSection());
    std::string stamp;
    FileLoggerPlatform::GetCurrentTimeStr(stamp);
    // No line break follows, so the next message continues on the same line.
    m_stream << stamp;
    m_stream.flush();
}

bool FileLogger::CheckAndReset(int level, const char* area)
{
    if (level == INT_MAX || !m_rules) return false;
    WriteLocker lock(FilterUpdateSection());
    // Erasing tests and clears in one step, so of several threads only one gets true. The rule is
    // gone for every logger until the rules are loaded again.
    return m_rules->erase(FilterItem{level + 1, LowerAscii(area)}) != 0;
}

// ---------------------------------------------------------------------------
// FileLoggerHelper

FileLoggerHelper& FileLoggerHelper::Instance()
{
    // The locks first, so that they exist before anything can log.
    FileLoggerSection();
    FilterUpdateSection();
    FileWriteSection();
    static FileLoggerHelper* helper = new FileLoggerHelper;
    return *helper;
}

std::shared_ptr<FileLogger> FileLoggerHelper::GetLoggerStatic(const std::string& name)
{
    return Instance().GetLogger(name);
}

FileLoggerHelper::FileLoggerHelper() : m_rules(std::make_shared<FilterRuleSet>())
{
    LoadFilterRules();
    // Registered after the first load, so the callback meets a complete helper. The pointer stays
    // valid because the helper is never destroyed.
    FileLoggerPlatform::InitPlatform(&FileLoggerHelper::Update, this);
}

std::shared_ptr<FileLogger> FileLoggerHelper::GetLogger(const std::string& name)
{
    // Without rules the caller gets an empty pointer and has to test for it.
    if (!IsEnabled()) return {};
    WriteLocker lock(FileLoggerSection());
    // A new name gets an empty entry that the next line fills. Later calls return the same logger,
    // which matters because constructing another would truncate the file.
    auto& logger = m_loggers[name];
    if (!logger) logger = std::make_shared<FileLogger>(name, m_rules);
    return logger;
}

void FileLoggerHelper::Update(void* context)
{
    if (context) static_cast<FileLoggerHelper*>(context)->LoadFilterRules();
}

std::string FileLoggerHelper::TrimLine(const std::string& line, const std::string& chars)
{
    const size_t first = line.find_first_not_of(chars);
    if (first == std::string::npos) return std::string();
    const size_t last = line.find_last_not_of(chars);
    return line.substr(first, last - first + 1);
}

// "3:Net" gives level 3 and area "net"; "Net" alone gives level 0. For blank lines and lines
// starting with # it returns false and leaves out untouched.
bool FileLoggerHelper::ParseFilterLine(const std::string& line, FilterItem& out)
{
    const std::string text = TrimLine(line, " \t");
    if (text.empty() || text[0] == '#') return false;
    // Only the first separator splits, so "2:a.b" keeps "a.b" as its area. Blanks after the
    // separator also stay part of the area.
    const size_t separator = text.find_first_of(":;.");
    if (separator == std::string::npos) {
        out.level = 0;
        out.area = LowerAscii(text.c_str());
    } else {
        out.level = ParseLevel(text.substr(0, separator));
        out.area = LowerAscii(text.c_str() + separator + 1);
    }
    return true;
}

void FileLoggerHelper::LoadFilterRules()
{
    WriteLocker lock(FilterUpdateSection());
    m_enabled.store(false, std::memory_order_relaxed);
    // Emptied in place rather than replaced, because the loggers hold this same set. If the file
    // cannot be opened, the set stays empty and logging stays off.
    m_rules->clear();
    std::ifstream file(kLoggerRulesFile);
    if (!file) return;
    std::string line;
    // Reused for all lines; a successful parse sets both fields, so nothing carries over.
    FilterItem item;
    while (std::getline(file, line))
        if (ParseFilterLine(line, item)) m_rules->insert(item);
    m_enabled.store(!m_rules->empty(), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// FileLoggerPlatform, portable part

std::string FileLoggerPlatform::FormatTimeStamp(int day, int hour, int minute, int second, int millisecond)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d:%02d:%02d.%03d", day, hour, minute, second, millisecond);
    return text;
}

// ---------------------------------------------------------------------------
// Logger

namespace Logger {

// Uses the rule up: a second call with the same arguments gives false until a reload. False as
// well when logging is off.
bool LoggerCheck(int level, const char* area)
{
    auto logger = FileLoggerHelper::GetLoggerStatic("mirelnetlib");
    return logger && logger->CheckAndReset(level, area);
}

// Highest bit first, with a blank between the halves: 0xA5 gives "1010 0101".
std::string BitDump(uint8_t value)
{
    std::string out;
    for (int bit = 7; bit >= 0; --bit) {
        out += (value >> bit) & 1 ? '1' : '0';
        if (bit == 4) out += ' ';
    }
    return out;
}

// Two digits per byte with blanks between: the bytes 10 and 255 give "0A FF". Null gives an empty
// string.
std::string StringDump(const uint8_t* data, unsigned count)
{
    std::string out;
    if (!data) return out;
    char hex[4];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", data[i]);
        if (i) out += ' ';
        out += hex;
    }
    return out;
}

// Here first is an index and count a length, so the list must hold first + count entries. From 1,
// 2, 31 with first 1 and count 2 comes "0002 001F".
std::string UIDListDump(const uint16_t* list, unsigned first, unsigned count)
{
    std::string out;
    if (!list) return out;
    char hex[8];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(list[first + i]));
        if (i) out += ' ';
        out += hex;
    }
    return out;
}

}  // namespace Logger
