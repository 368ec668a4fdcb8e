// Windows platform part of the file logger: process id and a clock that is
// the local time at start-up advanced by the performance counter, so a stamp
// never runs backwards when the system clock or daylight saving changes.
#include <windows.h>

#include "FileLogger.h"

#include <cstdint>

namespace {

struct ClockBase {
    int64_t counter = 0;     // performance counter at start-up
    int64_t frequency = 1;   // counter ticks per second
    uint64_t fileTime = 0;   // local time at start-up, 100-ns units since 1601
};

// Taken on first use (the logger helper's start-up hook, or the first stamp
// asked for before it), once per process.
const ClockBase& Base()
{
    static const ClockBase base = [] {
        ClockBase b;
        LARGE_INTEGER value;
        if (QueryPerformanceFrequency(&value) && value.QuadPart > 0) b.frequency = value.QuadPart;
        QueryPerformanceCounter(&value);
        b.counter = value.QuadPart;
        SYSTEMTIME local;
        GetLocalTime(&local);
        FILETIME file;
        if (SystemTimeToFileTime(&local, &file))
            b.fileTime = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
        return b;
    }();
    return base;
}

}  // namespace

int FileLoggerPlatform::GetProcessID()
{
    return static_cast<int>(GetCurrentProcessId());
}

void FileLoggerPlatform::GetCurrentTimeStr(std::string& out)
{
    const ClockBase& base = Base();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart > base.counter ? now.QuadPart - base.counter : 0;
    // Whole seconds and the rest apart, so neither overflows nor loses ticks.
    constexpr uint64_t kUnitsPerSecond = 10000000;
    const uint64_t units = static_cast<uint64_t>(ticks / base.frequency) * kUnitsPerSecond +
                           static_cast<uint64_t>(ticks % base.frequency) * kUnitsPerSecond /
                               static_cast<uint64_t>(base.frequency);
    const uint64_t stamp = base.fileTime + units;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(stamp & 0xFFFFFFFFu);
    file.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
    SYSTEMTIME t{};
    FileTimeToSystemTime(&file, &t);
    out = FormatTimeStamp(t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

void FileLoggerPlatform::InitPlatform(void (*)(void*), void*)
{
    // The rules are read once per process; only the clock needs its base.
    Base();
}
