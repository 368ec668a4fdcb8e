// Linux platform part of the file logger: process id and local-time clock.
#include "FileLogger.h"

#include <time.h>
#include <unistd.h>

int FileLoggerPlatform::GetProcessID()
{
    return static_cast<int>(getpid());
}

void FileLoggerPlatform::GetCurrentTimeStr(std::string& out)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    out = FormatTimeStamp(local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<int>(now.tv_nsec / 1000000));
}

void FileLoggerPlatform::InitPlatform(void (*)(void*), void*)
{
    // The rules are read once per process; nothing to watch here.
}
