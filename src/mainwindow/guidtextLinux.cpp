// Linux form of StdStringToGuid: the library's own parser.
#include "guidtext.h"

void StdStringToGuid(const std::string &text, _GUID *out)
{
    *out = Str2Uuid(text.c_str());
}
