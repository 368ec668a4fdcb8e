// What the bridge's serverErrorCode carries besides the server's own numbers:
// the message group the window looks the code up in, and the result codes
// the bridge reports for failures it finds itself; and why a request did not
// leave the client.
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

// Why a request of the window did not leave the admin client, as the client
// tells it.
enum class SendRefusal {
    NoConnection,    // there is none, or it ended with this request
    Arguments,       // the client refused what the request carries
    FileUnreadable,  // the file to upload cannot be opened, or gave fewer bytes than it had
    FileName,        // the file's name cannot be written in the system's code page
    UploadCut,       // the connection ended while the file was on its way
};
