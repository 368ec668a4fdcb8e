#include "connectioncodes.h"

#include <cstdio>

namespace mirel {

namespace {

struct CodeRow {
    int number;
    const char* name;
    const char* text;
};

constexpr CodeRow kCodes[] = {
#define MIREL_CODE_ROW(name, number, text) {number, #name, text},
    MIREL_CONNECTION_CODES(MIREL_CODE_ROW)
#undef MIREL_CODE_ROW
};

// Each number stands in one row only, so a number names one code.
constexpr bool NumbersUnique()
{
    const size_t n = sizeof kCodes / sizeof kCodes[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (kCodes[i].number == kCodes[j].number)
                return false;
    return true;
}
static_assert(NumbersUnique(), "one row per code");

const CodeRow* Find(int code)
{
    for (const CodeRow& row : kCodes)
        if (row.number == code)
            return &row;
    return nullptr;
}

}  // namespace

const char* ConnectionCodeText(int code)
{
    const CodeRow* row = Find(code);
    return row ? row->text : nullptr;
}

const char* ConnectionCodeName(int code)
{
    const CodeRow* row = Find(code);
    return row ? row->name : nullptr;
}

const char* ConnectionEventText(int code, char* buffer, size_t size)
{
    if (const char* text = ConnectionCodeText(code))
        return text;
    std::snprintf(buffer, size, "Rupture of connection. Code = %d", code);
    return buffer;
}

int ServerStatusEvent(int status)
{
    const bool denied = status == 116 || status == 122 || status == 123;
    return denied ? kCodeNoPermission : kCodeProtocolError;
}

}  // namespace mirel
