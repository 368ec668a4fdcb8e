#pragma once

#include <QString>

// Message groups of the server results shown by the window.
enum ErrorGroup : int {
    ErrorGroupLogin = 0,       // log-in results, looked up by the result code
    ErrorGroupRepository = 1,  // repository and navigator results, by the server error code
    ErrorGroupUsers = 2,       // user list and access manager results, by the server error code
};

// The Russian text for a server result. Unknown groups and codes give a fallback
// text that names both numbers, so that nothing the server reports is hidden.
QString ServerErrorText(int retCode, int errorCode, int group);
