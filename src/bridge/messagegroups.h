// What the bridge's serverErrorCode carries besides the server's own numbers:
// the message group the window looks the code up in, and the result codes
// the bridge reports for failures it finds itself.
#pragma once

// Message groups of the results shown by the window.
enum ErrorGroup : int {
    ErrorGroupLogin = 0,       // log-in results, looked up by the result code
    ErrorGroupRepository = 1,  // repository and navigator results, by the server error code
    ErrorGroupUsers = 2,       // user list and access manager results, by the server error code
};

// Result codes of the bridge's own reports. They differ from every status a
// reply can carry (0, or -1 for a navigator reply without a tree), so each
// pair of (code, group) has one meaning.
enum BridgeResult : int {
    BridgeResultExportNotWritten = -2,  // group 1: the server agreed, but no file was written
    BridgeResultSaveUnconfirmed = -3,   // group 2: a save reply without its record
};
