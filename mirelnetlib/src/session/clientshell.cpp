#include "clientshell.h"

#include "FileLogger.h"

namespace mirel {

void LogConnect(const char* text)
{
    if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib"))
        log->SaveMessage(-1, "lib_connect", text);
}

}  // namespace mirel
