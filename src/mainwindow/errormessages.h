#pragma once

#include <QString>

#include "messagegroups.h"

// The Russian text for a server result. Unknown groups and codes give a fallback
// text that names both numbers, so that nothing the server reports is hidden.
QString ServerErrorText(int retCode, int errorCode, int group);
