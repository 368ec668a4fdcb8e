// The editor client's functions that the bridge uses. The editor and console
// client headers declare callback types of the same names with different
// signatures, so no file includes both: the bridge reaches the editor client
// through these, built in a file of their own.
#pragma once

#include <string>

namespace editor_role {

// The process-wide editor client (object only; nothing connects yet), and
// its close, which ends its session and joins its receive thread.
void CreateClient();
void CloseClient();

// Each returns whether the client took the request; false without a client.
bool Connect(const std::string& ip, unsigned timeoutMs);
bool LogIn(const std::string& user, const std::string& password, unsigned value);
bool Shutdown();
bool GetCatalog();

}  // namespace editor_role
