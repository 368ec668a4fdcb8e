#pragma once

#include <QString>

#include "messagegroups.h"

// The Russian text for a server result. Unknown groups and codes give a fallback
// text that names both numbers, so that nothing the server reports is hidden.
QString ServerErrorText(int retCode, int errorCode, int group);

// The Russian text for a request that did not leave the client; path is the
// file of an upload (in the system's notation), named where the file is the
// reason.
QString RefusalText(SendRefusal why, const QString &path = QString());
