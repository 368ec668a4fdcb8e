/*
 * Each function hands its arguments straight to one editor client call and keeps no state, so the
 * order of calls is left to the caller.
 */
#include "editorrole.h"

#include "esclientextern.h"

namespace editor_role {

void CreateClient() { ECreateEditorClient(); }
void CloseClient() { ECloseEditorClient(); }

bool Connect(const std::string& ip, unsigned timeoutMs)
{
    return EConnectToMIRELByCharIP(ip.c_str(), timeoutMs, nullptr);
}

bool LogIn(const std::string& user, const std::string& password, unsigned value)
{
    return ELogIn(user, password, value);
}

bool Shutdown() { return EShutdown(); }
bool GetCatalog() { return ESGetCatalog(); }

}  // namespace editor_role
