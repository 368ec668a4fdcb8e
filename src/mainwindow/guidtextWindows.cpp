// Windows form of StdStringToGuid: the system's UUID parser, which takes the
// 36-character form only (no braces).
#include <windows.h>
#include <rpc.h>

#include "guidtext.h"

#include "FileLogger.h"

#include <cstring>

static_assert(sizeof(UUID) == sizeof(_GUID), "the system's UUID is the wire GUID");

void StdStringToGuid(const std::string &text, _GUID *out)
{
    UUID parsed;
    // The system parser reads up to a NUL: a text with one inside is refused
    // rather than read in part.
    const bool whole = text.find('\0') == std::string::npos;
    if (whole && UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char *>(text.c_str())), &parsed) == RPC_S_OK) {
        std::memcpy(out, &parsed, sizeof *out);
        return;
    }
    // Whatever the parser left behind is no GUID: zero it, as on Linux.
    std::memset(out, 0, sizeof *out);
    if (const auto log = FileLoggerHelper::GetLoggerStatic("Admin")) {
        const std::string line = "error converting " + text.substr(0, text.find('\0')) + " to GUID";
        log->SaveMessage(-1, "server", line.c_str());
    }
}
