// The GUID of a navigator node's text, one file per system: the Linux program
// reads the 36-character form with or without braces; the Windows program
// reads the 36-character form only and logs every text it cannot read.
// A missing or malformed text gives the all-zero GUID on both.
#pragma once

#include <string>

#include "types.h"

void StdStringToGuid(const std::string &text, _GUID *out);
