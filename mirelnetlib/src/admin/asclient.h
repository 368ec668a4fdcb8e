// The admin-server client: connection state, the callback registry through
// which replies reach the application, every admin request and the handlers
// that turn received messages into callbacks. One object per process, reached
// through the C-style function set of asclientextern.h.
//
// Threads: requests run on the caller's thread (also from inside callbacks);
// the handlers and every callback run on the session's receive thread, with
// no lock held. Destroying the client stops and joins the receive thread, so
// no callback runs after the destructor returns.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "asclientsession.h"
#include "clientshell.h"
#include "replyreader.h"
#include "asrecords.h"
#include "mirelbuffer.h"

class BaseHolder;

// ---------------------------------------------------------------------------
// Callback signatures; the last argument is always the registration's user
// data. Every pointer is valid only during the call.
typedef bool (*ConnectCallback)(int code, const char* text, int textLength, void* userData);
typedef bool (*AdminLoginCallback)(int code, unsigned result, _ACS_USER_PERMISSION_UTF8* permission,
                                   _ServerStateAS* state, void* userData);
typedef bool (*LogoutCallback)(int code, void* userData);
// header is a _NavigHeaderASbyUTF8*, root a BaseHolder* (the tree's first node).
typedef bool (*NavigatorCallback)(int status, void* header, void* root, void* userData);
typedef void (*AdminNameSpaceCallback)(int status, _NavigIdGUID* id, unsigned char* name, _NS_CONFIG_NODE_UTF8* nodes,
                                       int count, void* userData);
typedef void (*DevicesStateCallback)(int status, _DEVICE_STATE* records, int count, unsigned long requestId,
                                     void* userData);
typedef void (*DeviceSetStateCallback)(int status, unsigned unitType, unsigned unitNumber, unsigned base, bool on,
                                       unsigned long requestId, void* userData);
typedef void (*RepositoryCallback)(int status, _REPOSITORY_NODE* nodes, int count, void* userData);
typedef bool (*OpenAccessMngCallback)(unsigned status, _CurAccessRequest* request, bool editMode, void* userData);
typedef bool (*UserProfilesListCallback)(int status, unsigned value1, unsigned value2, unsigned personCount,
                                         unsigned userCount, _ACS_PERSONE_DATA* persons, _ACS_USER_DATA* users,
                                         void* userData);
typedef bool (*UserListReplyCallback)(int status, unsigned lastId, unsigned count, _ACS_USER_DATA_UTF8* records,
                                      void* userData);
typedef bool (*AccessListCallback)(int status, unsigned value1, unsigned value2, unsigned userCount,
                                   unsigned groupCount, unsigned refCount, _ACS_USER_DATA* users,
                                   _ACS_GROUP_DATA* groups, _ACS_USERREF_DATA* refs, void* userData);
typedef bool (*SaveUserListReplyCallback)(_CurAccessRequest* request, _ACS_USER_DATA_UTF8* records, void* userData);
typedef bool (*SaveGroupAndRefListsCallback)(_CurAccessRequest* request, _ACS_GROUP_DATA* groups,
                                             _ACS_USERREF_DATA* refs, void* userData);
typedef bool (*SessionListCallback)(int status, unsigned count, _ACS_SESSION_DATA_UTF8* records, void* userData);
typedef void (*PTCModeReportCallback)(_PTC_MODE_STATE* state, unsigned long requestId, void* userData);
typedef void (*ServerStateCallback)(int status, _ServerStateAS* state, void* userData);
typedef bool (*NeedUpdateCallback)(int status, unsigned command, void* userData);
typedef bool (*CloseAccessMngCallback)(unsigned status, _CurAccessRequest* request, void* userData);
typedef bool (*ExportCfgCallback)(_NavigIdGUIDEX* id, long fileSize, std::string filePath,
                                  unsigned long requestParameter, void* userData);
typedef bool (*CfgSetCallback)(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData);


// The requests that are one header and at most one fixed record. The table
// in asclientrequests.cpp gives each its group, command, record size and
// whether it also needs the session to be listening.
enum class AdminRequest : int {
    GetCatalog,
    GetSrvrProperties,
    RequestNameSpace,
    AddDefaultConfig,
    DeleteConfig,
    RenameConfig,
    CopyAsConfig,
    DeleteConfigSetFolder,
    DeleteProjectFolder,
    GetRepository,
    GetWorkConfigSet,
    SetConfigAsCurrent,
    CopyConfigToWorkSet,
    CopyConfigToRepository,
    SetDescription,
    RenameProjectFolder,
    RenameConfigSetFolder,
    GetLogAddress,
    GetNotificationAddress,
    CopyAsProjectFolder,
    CopyAsConfigSetFolder,
    CopyAsConfigToOtherSetFolder,
    RequestDevicesState,
    RequestOpenSelectConfig,
    RequestOpenConfig,
    SetSelectedConfigAsCurrent,
    KeepAlive,
    GetSessionList,
    Count
};

struct AdminRequestSpec {
    AdminRequest id;
    uint8_t group;
    uint16_t command;
    uint16_t recordSize;   // payload bytes; 0 for a bare header
    bool needsListening;
    const char* name;
};
extern const AdminRequestSpec kAdminRequestTable[];
const AdminRequestSpec& AdminRequestSpecOf(AdminRequest id);

// The admin client's callbacks: one row each (the two address-list
// callbacks share one user data). See callbackregistry.h for the rule.
struct AdminCallbacks {
    template <typename F>
    using Row = mirel::Registration<F>;
    // The replies that run on their function alone (log-in, log-out, a unit
    // switched, the access lists and records, the PTC mode).
    template <typename F>
    using FunctionRow = mirel::FunctionRegistration<F>;
    Row<ConnectCallback> connect;
    FunctionRow<AdminLoginCallback> login;
    FunctionRow<LogoutCallback> logout;
    Row<NavigatorCallback> navigator;
    Row<AdminNameSpaceCallback> nameSpace;
    Row<DevicesStateCallback> devicesState;
    FunctionRow<DeviceSetStateCallback> deviceSetStateOn;
    Row<RepositoryCallback> repository;
    Row<NavigatorCallback> workConfigSet;
    Row<OpenAccessMngCallback> openAccessMng;
    FunctionRow<UserProfilesListCallback> userProfilesList;
    FunctionRow<UserListReplyCallback> userList;
    FunctionRow<AccessListCallback> accessList;
    FunctionRow<SaveUserListReplyCallback> saveUserList;
    FunctionRow<SaveGroupAndRefListsCallback> saveGroupAndRefLists;
    Row<SessionListCallback> sessionList;
    FunctionRow<PTCModeReportCallback> ptcMode;
    Row<ServerStateCallback> serverState;
    Row<NeedUpdateCallback> needUpdate;
    Row<CloseAccessMngCallback> closeAccessMng;
    Row<ExportCfgCallback> exportCfg;
    Row<ExportCfgCallback> exportCfgSet;
    struct CfgSet {
        static constexpr bool kNeedsUserData = true;
        CfgSetCallback log = nullptr;      // log-address lists (commands 41, 42)
        CfgSetCallback notify = nullptr;   // notification lists (43, 44)
        void* userData = nullptr;
    } cfgSet;
};

class CASClient : public mirel::ClientShell<CASClient, CASClientSession, AdminCallbacks> {
public:
    CASClient();
    ~CASClient();

    // State, Connect1, Connect2, Shutdown, SendCommand and the client
    // holder's calls come from the shell (clientshell.h). The port is always
    // 62001.

    // --- registration (null values included; meant before the first connect)
    void SetCallbackConnect(ConnectCallback f, void* userData);
    void SetCallbackLogin(AdminLoginCallback f, void* userData);
    void SetCallbackLogout(LogoutCallback f, void* userData);
    void SetCallbackNavigator(NavigatorCallback f, void* userData);
    void SetCallbackNameSpace(AdminNameSpaceCallback f, void* userData);
    void SetCallbackDevicesState(DevicesStateCallback f, void* userData);
    void SetCallbackDeviceSetStateOn(DeviceSetStateCallback f, void* userData);
    void SetCallbackRepository(RepositoryCallback f, void* userData);
    void SetCallbackWorkConfigSet(NavigatorCallback f, void* userData);
    void SetCallbackOpenAccessMng(OpenAccessMngCallback f, void* userData);
    void SetCallbackUserProfilesList(UserProfilesListCallback f, void* userData);
    void SetCallbackUserList(UserListReplyCallback f, void* userData);
    void SetCallbackAccessList(AccessListCallback f, void* userData);
    void SetCallbackSaveUserList(SaveUserListReplyCallback f, void* userData);
    void SetCallbackSaveGroupAndRefLists(SaveGroupAndRefListsCallback f, void* userData);
    void SetCallbackSessionList(SessionListCallback f, void* userData);
    void SetCallbackPTCMode(PTCModeReportCallback f, void* userData);
    void SetCallbackServerState(ServerStateCallback f, void* userData);
    void SetCallbackNeedUpdate(NeedUpdateCallback f, void* userData);
    void SetCallbackCloseAccessMng(CloseAccessMngCallback f, void* userData);
    void SetCallbackExportCfg(ExportCfgCallback f, void* userData);
    void SetCallbackExportCfgSet(ExportCfgCallback f, void* userData);
    void IniteCallbackCfgSet(CfgSetCallback logCallback, CfgSetCallback notifyCallback, void* userData);

    // --- log-in, keep-alive
    bool Login(std::string user, std::string password, uint32_t param);
    bool ResetLogOutTimeSpane();

    // --- requests (true when the message was written to the socket)
    bool GetCatalog();
    bool GetSrvrProperties();
    bool SetSrvrProperties(_SRVR_PROPERTIES_DATA* properties);
    bool RequestNameSpace();
    bool AddProjectFolder(_ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description);
    bool AddConfigSetFolder(_NavigIdCS* parent, _ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description);
    bool AddDefaultConfig(_NavigIdCS* parent);
    bool DeleteConfig(_NavigIdGUIDEX* id);
    bool RenameConfig(_NavigIdGUIDRenameUTF8* rec);
    bool CopyAsConfig(_NavigIdGUIDRenameUTF8* rec);
    bool DeleteConfigSetFolder(_NavigIdGUID* id);
    bool DeleteProjectFolder(_NavigIdGUID* id);
    bool GetRepository();
    bool GetWorkConfigSet();
    bool SetConfigAsCurrent(_NavigIdGUIDRenameUTF8* rec);
    bool CopyConfigToWorkSet(_NavigIdGUIDCopyToUTF8* rec);
    bool CopyConfigToRepository(_NavigIdGUIDCopyToUTF8* rec);
    bool SetDescriptionProjectFolder(_NavigIdGUIDPropertyUTF8* rec);
    bool SetDescriptionConfigSetFolder(_NavigIdGUIDPropertyUTF8* rec);
    bool SetDescriptionConfig(_NavigIdGUIDPropertyUTF8* rec);
    bool SetPTCEditMode();
    bool SetPTCViewMode();
    bool RenameProjectFolder(_NavigIdGUIDRenameUTF8* rec);
    bool RenameConfigSetFolder(_NavigIdGUIDRenameUTF8* rec);
    bool GetAddressList(_NavigIdGUID* id, unsigned command);
    bool SendAddressList(_NavigIdGUID* id, unsigned char* list, uint32_t length, unsigned command);
    bool CopyAsProjectFolder(_NavigIdGUIDRenameUTF8* rec);
    bool CopyAsConfigSetFolder(_NavigIdGUIDCopyToUTF8* rec);
    bool CopyAsConfigToOtherSetFolder(_NavigIdGUIDCopyToUTF8* rec);
    // The zip requests refuse a path shorter than these (bytes), sending
    // nothing and leaving the last message as it was.
    static constexpr unsigned long kMinImportPathLength = 3;
    static constexpr unsigned long kMinExportPathLength = 8;
    bool SendImportConfigByZip(_NavigIdImportCfgUTF8* rec, const uint8_t* path, unsigned long pathLen,
                               unsigned long param);
    bool SendImportConfigSetByZip(_NavigIdImportCfgSetUTF8* rec, const uint8_t* path, unsigned long pathLen,
                                  unsigned long param);
    bool GetExportConfig(_NavigIdGUIDEX* id, const uint8_t* path, unsigned long pathLen, unsigned command,
                         unsigned long param);
    bool RequestDevicesState();
    bool RequestOpenSelectConfig(_NavigIdGUID* id);
    bool RequestOpenConfig(_NavigIdGUID* id);
    bool SetSelectedConfigAsCurrent();
    bool SetUnitStateOn(unsigned unitType, unsigned number, bool on, unsigned base);
    bool SetStateOnWS(unsigned number, bool on);
    bool SetStateOnCOC(unsigned number, bool on);
    bool SetStateOnATM(unsigned number, bool on);
    bool SetStateOnDG(unsigned number, bool on);
    bool SetStateOnServer(unsigned number, bool on);
    bool SetStateOnControllerRadioPublic(unsigned base, unsigned number, bool on);
    bool SetStateOnControllerRadioIndividual(unsigned base, unsigned number, bool on);
    bool SetStateOnControllerSingleAbonent(unsigned base, unsigned number, bool on);
    bool SetStateOnControllerPhone(unsigned base, unsigned number, bool on);
    bool SetStateOnControllerMultiAbonent(unsigned base, unsigned number, bool on);
    bool GetSessionList();
    bool GetUserList();
    bool OpenAccesMngToView();
    bool OpenAccesMngToEdit();
    bool OpenUserList(bool unused);
    bool OpenAccessLists(bool unused);
    bool AccessSendArrUsers(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastId);
    bool AccessSendArrPersones(_ACS_PERSONE_DATA* records, uint32_t count, uint32_t value);
    bool AccessSendArrUsersRef(_ACS_USERREF_DATA* records, uint32_t count);
    bool AccessSendArrGroups(_ACS_GROUP_DATA* records, uint32_t count, uint32_t value);
    bool SendGroupAndRefUsers(_ACS_GROUP_DATA* groups, uint32_t groupCount, uint32_t value, _ACS_USERREF_DATA* refs,
                              uint32_t refCount, uint32_t bytes);
    bool SaveAccessProperty(uint32_t kind, const void* records, uint32_t count, uint64_t byteCount, uint32_t p2,
                            uint32_t p3, uint32_t p4);


    // --- navigator tree
    static void TypeFactoryInit();
    BaseHolder* RestoreSerialazedTree(void* message, int start);
    void ScanPostOrderAndDeleteAll(void* node);
    int FindNextControlSymbol(std::string text, int pos) const;

    // --- handlers (receive thread)
    void ASRunCommServConnect(int code);
    void ProcErrFromServer(int status);
    void ASRunCommServEnter(int status, void* message);
    void ASRunGetNavigTree(int status, void* message);
    void ASRunGetWorkConfigSetTree(int status, void* message);
    void ASRunGetRepositoryTree(int status, void* message);
    void ASRunGetConfigTree(int status, void* message);
    void ASRunDeviceFuncs(int status, void* message);
    void ASRunServStatReport(int status, void* message);
    void ASRunAccess(int status, void* message);
    void ASRunPTCModeReport(int status, void* message);
    void ASStateServerReport(int status, void* message);
    void AExportReport(int status, void* message, long fileSize, std::string filePath);
    bool ASReadAccessReturn(void* message, unsigned long parameter, void* header);
    bool ASRecordAccessReturn(void* message, unsigned long parameter, void* header);
    bool ASCloseAccessReturn(void* message, void* header);

    // The session slots; each takes the client from the context.
    static bool AS_CommServConnetCallback(int code, void* context);
    static bool AS_CommServGetRepositoryCallback(int status, void* message, void* context);
    static bool AS_CommServGetNavigCallback(int status, void* message, void* context);
    static bool AS_CommServGetConfigCallback(int status, void* message, void* context);
    static bool AS_CommServGetObjectCallback(int status, void* message, void* context);
    static bool AS_CommServStatCallback(int status, void* message, void* context);
    static bool AS_CommServEnterCallback(int status, void* message, void* context);
    static bool AS_CommServGetWorkConfigSetCallback(int status, void* message, void* context);
    static bool AS_CommRunAccessCallback(int status, void* message, void* context);
    static bool AS_CommServPTCModeCallback(int status, void* message, void* context);
    static bool AS_StateServerCallback(int status, void* message, void* context);
    static bool AS_ExportCallback(int status, void* message, long fileSize, std::string filePath, void* context);

private:
    friend Shell;
    template <typename F>
    using Registration = mirel::Registration<F>;
    // The opening of a data handler: a server error is reported, then the
    // registration is copied and the message read; true when the callback
    // may run and the message holds a header.
    template <typename F>
    bool OpenReply(int status, Registration<F> AdminCallbacks::*which, void* message, Registration<F>& reg,
                   mirel::ReplyReader& reader)
    {
        if (ServerError(status))
            return false;
        reg = Get(which);
        reader = mirel::ReplyReader(message);
        return reg.function && reader.valid;
    }

    void RegisterSlots(CASClientSession& session);
    // Builds header + record and sends it under the request's rules.
    bool SendRecord(AdminRequest id, const void* record);
    // Makes id (when given) the selected configuration, then sends the
    // request for the selected one.
    bool SendSelectedConfig(AdminRequest request, const _NavigIdGUID* id);
    // Sends header (group, command, length = payload) + payload parts.
    bool SendParts(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes, size_t n,
                   bool needsListening, uint64_t param = 0);
    bool SessionListening();
    void ReportProtocolError();

};
