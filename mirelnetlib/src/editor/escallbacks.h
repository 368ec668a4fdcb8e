// The callbacks of the editor client: 102 functions in 42 groups, each group
// with one user-data pointer handed back as the last argument of every call
// of its functions. The groups are a table (order, name, number of
// functions); the client keeps one typed row per group, each function
// under its own name and type.
// Every pointer a callback receives is valid only during the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "familyrecords.h"
#include "callbackregistry.h"
#include "esrecords.h"
#include "sharedrecords.h"

// The callback types every role's client shares (the same declarations as
// the other roles', so they may meet in one translation unit).
typedef bool (*ConnectCallback)(int code, const char* text, int textLength, void* userData);
typedef bool (*LogoutCallback)(int code, void* userData);
// ReadPtcState gives code 7 and zeroes elsewhere when the answer is not exactly one record, so
// read the code before the other fields.
typedef void (*PTCModeReportCallback)(_PTC_MODE_STATE* state, unsigned long requestId, void* userData);
// The length comes before the bytes it counts, the reverse of EditorTextCallback. ReadAddressList
// turns an answer with nothing after the echo into size 0 and a null text.
typedef bool (*CfgSetCallback)(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData);

// A configuration's name (a 240-byte text), handed on by pointer.
struct _ConfigNameCSUTF8;

// Short name for the first argument of the object family callbacks below, which take no separate
// status argument as AddObjectCallback does.
typedef _CurObjectResponse Resp;

// --- the configuration, its answers and the session
typedef bool (*EditorLoginCallback)(int code, unsigned result, _ACS_USER_PERMISSION_UTF8* permission, void* ud);
// The text must be read by length, since the text readers neither require nor add a closing NUL.
// The type of length is 32 bits wide on Windows and 64 on 64-bit Linux.
typedef bool (*EditorTextCallback)(int status, const void* text, unsigned long length, void* ud);
// ReadNameSpace leaves id, name and nodes null for an answer below 254 bytes, and nodes alone null
// when no whole node follows. A handler should test each pointer before using it.
typedef void (*EditorNameSpaceCallback)(int status, _NavigIdGUID* id, unsigned char* name,
                                        _NS_CONFIG_NODE_EX_UTF8* nodes, int count, void* ud);
typedef void (*AddObjectCallback)(int status, _OBJECTADDED_UTF8* rec, void* ud);
typedef void (*DeleteObjectCallback)(int status, _OBJECTDELETED_UTF8* rec, void* ud);
typedef void (*AddSubConfigCallback)(int status, SUBOBJECT_TYPE_COMMAND command, _OBJECTADDED_UTF8* rec, void* ud);
typedef void (*EditorSetCurConfigCallback)(int status, void* ud);
// ReadStates gives a null pointer with count 0 when no whole record arrived, so index states only
// below count.
typedef void (*StateObjectsChangedCallback)(int status, bool changed, _OBJECTSTATE_UTF8* states, unsigned count,
                                            void* ud);
// ReadReleaseAnswer also succeeds when the payload is not exactly one record and gives a null
// state then, so a handler must allow for null.
typedef void (*CloseOpenedObjectCallback)(int status, _OBJECTSTATE_UTF8* state, void* ud);
// For command 37 ReadConfigTreeText skips a counted list of 4-byte items between the record and
// the text; that list has no argument here.
typedef bool (*CleareConfigTVCallback)(_ALLOBJECTDELETED* rec, const void* text, unsigned long length, void* ud);
typedef bool (*NeedUpdateObjectCallback)(_OBJECTCHANGED_UTF8* rec, void* ud);
typedef bool (*ListSubWSCallback)(int status, _WS_SUBWS_ITEM_UTF8* items, unsigned count, void* ud);
// ReadParams accepts an echo without the full parameter block, which gives a null params beside a
// valid id.
typedef bool (*CfgSetParamsCallback)(_NavigIdGUID* id, _CFGSET_PARAMS* params, void* ud);
// ReadDevices yields three shapes: id alone below 268 bytes, id and name with no nodes, or all
// three with a count above 0.
typedef void (*CfgDevicesListCallback)(int status, _NavigIdGUID* id, _ConfigNameCSUTF8* name,
                                       _NS_DEVICE_NODE_UTF8* nodes, int count, void* ud);
// status and result are separate values; ReadAbonents takes result from the answer's first word.
// It also cuts the count to the records that arrived, which makes it the bound for indexing.
typedef bool (*GetAbonentsCallback)(int status, unsigned result, _ABONENT_INFO_UTF8* records, unsigned count,
                                    unsigned long requestId, void* ud);

// --- object families: the shapes their callbacks share
typedef bool (*ObjectOpenedCallback)(Resp* r, bool edit, void* ud);
typedef bool (*ObjectAckCallback)(Resp* r, void* ud);
// In this and the similar array callbacks below, count is a number of records and not of bytes.
typedef bool (*WSStateArrangeCallback)(Resp* r, _WS_STATE_ARRANGE_UTF8* recs, unsigned count, void* ud);
typedef bool (*InConCallback)(Resp* r, _CLIENT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*OutConCallback)(Resp* r, _OUTABONENT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*RadioConCallback)(Resp* r, _RADIOABONENT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*PhoneAbonentsCallback)(Resp* r, _PHONEABONENT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*PhoneControllersCallback)(Resp* r, _PHONECONTROLLER_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*GroupConCallback)(Resp* r, _GROUPABONENT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*IndirectCallback)(Resp* r, _INDIRECT_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*WSDefExCallback)(Resp* r, _WS_DEFEX_UTF8* rec, void* ud);
typedef bool (*WSSoundCallback)(Resp* r, _WS_SOUNDVOLUMESSTATE* volumes, _WS_SOUNDMESSAGESSTATE_UTF8* messages,
                                void* ud);
typedef bool (*ConPagePaneCallback)(Resp* r, CS_CONPAGEPANESTATE_UTF8* rec, void* ud);
typedef bool (*ConButtonPaneCallback)(Resp* r, CONBUTTONPANESTATE* rec, void* ud);
typedef bool (*PhonePagePaneCallback)(Resp* r, CS_PHONEPAGEPANESTATE_UTF8* rec, void* ud);
typedef bool (*RadioListenPaneCallback)(Resp* r, RADIOLISTENPANESTATE* rec, void* ud);
typedef bool (*RadioTXPaneCallback)(Resp* r, RADIOTXPANESTATE* rec, void* ud);
typedef bool (*ArrangePhoneLinesCallback)(Resp* r, _WS_PROPERTY_PHONE_LINES* lines,
                                          _WS_STATE_ARRANGE_PHONE_CON_UTF8* recs, unsigned count, void* ud);
typedef bool (*StatePhoneLinesCallback)(Resp* r, _WS_PROPERTY_PHONE_LINES* lines, void* ud);
typedef bool (*SoundMessagesCallback)(Resp* r, unsigned first, unsigned second,
                                      _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* rec, void* ud);
typedef bool (*NewDefExCallback)(Resp* r, _WS_NDEFEX_UTF8* rec, void* ud);
// The texts are std::string objects lent for the call, so both sides must use the same C++
// runtime. A handler that needs them later copies the strings, not the pointers.
typedef bool (*COCPropertyCallback)(Resp* r, _COC_PROPERTY_TX_UTF8* rec, std::string* text1, std::string* text2,
                                    void* ud);
typedef bool (*COCLegalTypesCallback)(Resp* r, unsigned first, unsigned selector, unsigned count,
                                      unsigned char* data, void* ud);
typedef bool (*CtrlPropertyCallback)(Resp* r, _CTRL_PROPERTY_UTF8* rec, void* ud);
typedef bool (*CtrlTuneCallback)(Resp* r, _CTRL_TUNE_UTF8* rec, void* ud);
typedef bool (*CtrlValueDataCallback)(Resp* r, unsigned value, unsigned char* data, void* ud);
typedef bool (*CtrlRadioGroupChangeCallback)(Resp* r, int value, unsigned char* data, void* ud);
typedef bool (*CtrlTelephonyCallback)(Resp* r, _CTRL_MFC_R2_UTF8* rec, void* ud);
typedef bool (*CtrlInternalAbonentsCallback)(Resp* r, _CTRL_INTERNAL_ABONENT_ITEM_UTF8* recs, unsigned count,
                                             void* ud);
// The two sizes have different units: idCount counts unsigned values, while textBytes is the size
// of the texts in bytes and not their number.
typedef bool (*CtrlAssignedCallback)(Resp* r, unsigned idCount, unsigned* ids, unsigned textBytes,
                                     unsigned char* texts, void* ud);
typedef bool (*CtrlRadioGroupsCallback)(Resp* r, _CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8* recs, unsigned count, void* ud);
typedef bool (*CtrlEndPointCallback)(Resp* r, _CTRL_ENDPOINT* rec, void* ud);
typedef bool (*CtrlRadioPropertiesCallback)(Resp* r, _CTRL_PROPERTYESEX_RADIO* rec, void* ud);
typedef bool (*RemoteSystemsCallback)(Resp* r, _DG_REMOTE_SYSTEM_INFO_UTF8* recs, unsigned count, void* ud);
typedef bool (*DGOpenedCallback)(Resp* r, unsigned extra, bool edit, void* ud);
typedef bool (*DGPropertyCallback)(Resp* r, _DG_PROPERTY_UTF8* rec, void* ud);
typedef bool (*DGBytesCallback)(Resp* r, unsigned char* data, unsigned size, void* ud);
typedef bool (*QSIGAbonentsCallback)(Resp* r, _DG_QSIG_IN_ABONENT* recs, unsigned count, void* ud);
// count belongs to abonents and is in records, size belongs to data and is in bytes. Both are
// unsigned, so the compiler will not notice a swap.
typedef bool (*QSIGFullConfigCallback)(Resp* r, _DG_PROPERTY_UTF8* rec, _DG_QSIG_IN_ABONENT* abonents,
                                       unsigned count, unsigned char* data, unsigned size, void* ud);
// Each array is followed by its own count, so a loop over references must not run to systemCount.
typedef bool (*TCPRemoteSystemsCallback)(Resp* r, unsigned value, _DG_REMOTE_SYSTEM_INFO_UTF8* systems,
                                         unsigned systemCount, _DG_REMOTE_SYSTEM_REFERENCE_INFO* references,
                                         unsigned referenceCount, void* ud);
typedef bool (*TCPLocalInterfacesCallback)(Resp* r, _DG_LOCAL_ADDRESS_INFO* recs, unsigned count, void* ud);
// requestId sits just before the user data, as in PTCModeReportCallback and GetAbonentsCallback.
typedef bool (*DGConfigCallback)(Resp* r, _DG_PROPERTY_UTF8* rec, unsigned char* data, unsigned size,
                                 unsigned long requestId, void* ud);
typedef bool (*DirectoryListCallback)(Resp* r, _FD_PROPERTY_DIRECTORY_UTF8* directories, unsigned directoryCount,
                                      _FD_DIRECTORY_PHONE_CON_UTF8* phones, unsigned phoneCount, void* ud);
typedef bool (*PhoneLibDirectoryCallback)(Resp* r, _FD_PROPERTY_DIRECTORY_UTF8* directory,
                                          _FD_DIRECTORY_PHONE_CON_UTF8* phones, unsigned phoneCount, void* ud);
// size bounds data in bytes; count is a separate number and must not serve as the byte length.
typedef bool (*PhoneLibStationsCallback)(Resp* r, unsigned count, const unsigned char* data, unsigned size,
                                         void* ud);
typedef bool (*GroupListCallback)(Resp* r, _GROUP_PROPERTY_EX_UTF8* groups, unsigned groupCount,
                                  _GROUP_ITEM_CON_UTF8* items, unsigned itemCount, void* ud);
typedef bool (*GroupPropertyCallback)(Resp* r, _GROUP_PROPERTY_EX_UTF8* group, _GROUP_ITEM_CON_UTF8* items,
                                      unsigned itemCount, void* ud);
typedef bool (*ServerPropertyCallback)(Resp* r, _CONTROL_PROPERTY_UTF8* rec, void* ud);

namespace mirel {
namespace editor {

// The groups, in the order the client keeps them.
enum class Group : uint8_t {
    // The rows of kGroupTable follow this order, so a new group goes into both at the same place.
    // Count must stay last, because kGroupCount is derived from it.
    Connect, Login, Logout, NavigTV, ConfigTV, ConfigNS, AddObjectToConfig, DeleteObjectFromConfig,
    AddSubConfigToObject, SetCurConfig, StateObjectsChanged, CloseOpenedObject, PTCMode, CleareConfigTV,
    WS, PanesWS, RadioWS, NeedUpdateObject, ListSubWS, PhoneLinesWS, SoundMessagesWS, NewDefExWS,
    COC, Ctrl, CtrlRadioGroup, CtrlEndPoint, CtrlRadioPropertyesEx, FDG, OpenDG, QSIGDG, TCPDG, SIPDG, IAX2DG,
    DG, FDirectory, PhoneLib, FGroup, GroupAbonent, CfgSet, CfgDevicesList, GetAbonents, Server,
    Count
};

struct GroupSpec {
    Group id;
    uint8_t functions;
    // Not a unique key: PanesWS and PhoneLinesWS both carry SetCallbackInterfaceWS, so tell groups
    // apart by id.
    const char* setter;
};
constexpr size_t kGroupCount = static_cast<size_t>(Group::Count);
// Set by the largest group, WS with 12. A group's row has this many places, so a bigger group
// needs this raised too.
constexpr size_t kMaxGroupFunctions = 12;
// Kept by hand and compared with the table's sum below, so adding a function means changing its
// row and this number together.
constexpr size_t kCallbackSlots = 102;

// Row i describes the group whose enum value is i. The length comes from Count, so a group without
// a row would leave a zeroed entry at the end.
inline constexpr GroupSpec kGroupTable[kGroupCount] = {
    {Group::Connect, 1, "SetCallbackConnect"},
    {Group::Login, 1, "SetCallbackLogin"},
    {Group::Logout, 1, "SetCallbackLogout"},
    {Group::NavigTV, 1, "SetCallbackNavigTV"},
    {Group::ConfigTV, 1, "SetCallbackConfigTV"},
    {Group::ConfigNS, 1, "SetCallbackConfigNS"},
    {Group::AddObjectToConfig, 1, "SetCallbackAddObjectToConfig"},
    {Group::DeleteObjectFromConfig, 1, "SetCallbackDeleteObjectFromConfig"},
    {Group::AddSubConfigToObject, 1, "SetCallbackAddSubConfigToObject"},
    {Group::SetCurConfig, 1, "SetCallbackSetCurConfig"},
    {Group::StateObjectsChanged, 1, "SetCallbackStateObjectsChanged"},
    {Group::CloseOpenedObject, 1, "SetCallbackCloseOpenedObject"},
    {Group::PTCMode, 1, "SetCallbackPTCMode"},
    {Group::CleareConfigTV, 1, "SetCallbackCleareConfigTV"},
    {Group::WS, 12, "SetCallbackWS"},
    {Group::PanesWS, 3, "SetCallbackInterfaceWS"},
    {Group::RadioWS, 5, "SetCallbackRadioWS"},
    {Group::NeedUpdateObject, 1, "SetCallbackNeedUpdateObject"},
    {Group::ListSubWS, 1, "SetCallbackListSubWS"},
    {Group::PhoneLinesWS, 2, "SetCallbackInterfaceWS"},
    {Group::SoundMessagesWS, 1, "SetCallbackSoundMessagesWS"},
    {Group::NewDefExWS, 1, "SetCallbackNewDefExWS"},
    {Group::COC, 4, "SetCallbackCOC"},
    {Group::Ctrl, 10, "SetCallbackCtrl"},
    {Group::CtrlRadioGroup, 1, "SetCallbackCtrlRadioGroup"},
    {Group::CtrlEndPoint, 1, "SetCallbackCtrlEndPoint"},
    {Group::CtrlRadioPropertyesEx, 1, "SetCallbackCtrlRadioPropertyesEx"},
    {Group::FDG, 3, "SetCallbackFDG"},
    {Group::OpenDG, 1, "SetCallbackOpenDG"},
    {Group::QSIGDG, 5, "SetCallbackQSIGDG"},
    {Group::TCPDG, 4, "SetCallbackTCPDG"},
    {Group::SIPDG, 2, "SetCallbackSIPDG"},
    {Group::IAX2DG, 2, "SetCallbackIAX2DG"},
    {Group::DG, 4, "SetCallbackDG"},
    {Group::FDirectory, 3, "SetCallbackFDirectory"},
    {Group::PhoneLib, 4, "SetCallbackPhoneLib"},
    {Group::FGroup, 3, "SetCallbackFGroup"},
    {Group::GroupAbonent, 6, "SetCallbackGroup"},
    {Group::CfgSet, 3, "IniteCallbackCfgSet"},
    {Group::CfgDevicesList, 1, "IniteCallbackCfgDevicesList"},
    {Group::GetAbonents, 1, "IniteCallbackGetAbonents"},
    {Group::Server, 3, "SetCallbackServer"},
};

// Adds the counts from row i to the end; reaching kGroupCount gives 0 before the table is indexed
// past its end. Counted from the front, the first 14 rows give 14, WS makes it 26 and Server
// brings it to 102.
constexpr size_t SumGroupFunctions(size_t i = 0)
{
    return i == kGroupCount ? 0 : kGroupTable[i].functions + SumGroupFunctions(i + 1);
}
static_assert(SumGroupFunctions() == kCallbackSlots, "102 callbacks in 42 groups");

// A group of several callbacks: its functions, named and ordered as its
// setter names them, and the one user data they all run with.

struct WSCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    WSStateArrangeCallback stateArrange = nullptr;
    InConCallback inCon = nullptr;
    OutConCallback outCon = nullptr;
    RadioConCallback radio = nullptr;
    PhoneAbonentsCallback phoneAbonents = nullptr;
    PhoneControllersCallback phoneControllers = nullptr;
    GroupConCallback groupCon = nullptr;
    IndirectCallback indirect = nullptr;
    WSDefExCallback defEx = nullptr;
    WSSoundCallback sound = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct PanesWSCallbacks {
    static constexpr bool kNeedsUserData = true;
    ConPagePaneCallback conPage = nullptr;
    ConButtonPaneCallback conButton = nullptr;
    PhonePagePaneCallback phonePage = nullptr;
    void* userData = nullptr;
};
struct RadioWSCallbacks {
    static constexpr bool kNeedsUserData = true;
    WSStateArrangeCallback radioTX = nullptr;
    WSStateArrangeCallback radioListen = nullptr;
    RadioConCallback radioCon = nullptr;
    RadioListenPaneCallback listenPane = nullptr;
    RadioTXPaneCallback txPane = nullptr;
    void* userData = nullptr;
};
struct PhoneLinesWSCallbacks {
    static constexpr bool kNeedsUserData = true;
    ArrangePhoneLinesCallback arrange = nullptr;
    StatePhoneLinesCallback state = nullptr;
    void* userData = nullptr;
};
struct COCCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    COCPropertyCallback property = nullptr;
    COCLegalTypesCallback legalTypes = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct CtrlCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    CtrlPropertyCallback property = nullptr;
    CtrlTuneCallback tune = nullptr;
    CtrlValueDataCallback legalTypes = nullptr;
    CtrlRadioGroupChangeCallback changeRadioGroup = nullptr;
    CtrlTelephonyCallback telephony = nullptr;
    CtrlValueDataCallback abonentsNames = nullptr;
    CtrlInternalAbonentsCallback allInternalAbonents = nullptr;
    CtrlAssignedCallback assignedInAbonents = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct FDGCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    RemoteSystemsCallback remoteSystems = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct QSIGDGCallbacks {
    static constexpr bool kNeedsUserData = true;
    DGPropertyCallback property = nullptr;
    DGBytesCallback config = nullptr;
    QSIGAbonentsCallback abonentNumbers = nullptr;
    QSIGFullConfigCallback fullConfig = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct TCPDGCallbacks {
    static constexpr bool kNeedsUserData = true;
    DGPropertyCallback property = nullptr;
    TCPRemoteSystemsCallback remoteSystems = nullptr;
    TCPLocalInterfacesCallback localInterfaces = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
// The SIP and IAX2 gateways' groups.
struct DGProtocolCallbacks {
    static constexpr bool kNeedsUserData = true;
    DGPropertyCallback property = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct DGCallbacks {
    static constexpr bool kNeedsUserData = true;
    DGOpenedCallback opened = nullptr;
    DGConfigCallback config = nullptr;
    DGConfigCallback numPlan = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct FDirectoryCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    DirectoryListCallback list = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct PhoneLibCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    PhoneLibDirectoryCallback directory = nullptr;
    PhoneLibStationsCallback stations = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct FGroupCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    GroupListCallback list = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct GroupAbonentCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    GroupPropertyCallback property = nullptr;
    InConCallback inCon = nullptr;
    OutConCallback outCon = nullptr;
    IndirectCallback indirect = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};
struct CfgSetCallbacks {
    static constexpr bool kNeedsUserData = true;
    CfgSetCallback logList = nullptr;
    CfgSetCallback notifyList = nullptr;
    CfgSetParamsCallback params = nullptr;
    void* userData = nullptr;
};
struct ServerCallbacks {
    static constexpr bool kNeedsUserData = true;
    ObjectOpenedCallback opened = nullptr;
    ServerPropertyCallback property = nullptr;
    ObjectAckCallback acknowledged = nullptr;
    void* userData = nullptr;
};

// The editor client's callbacks, a row per group in the table's order; a
// group of one callback is a plain registration (its `function`).
struct EditorCallbacks {
    Registration<ConnectCallback> connect;
    Registration<EditorLoginCallback> login;
    Registration<LogoutCallback> logout;
    Registration<EditorTextCallback> navigTV;
    Registration<EditorTextCallback> configTV;
    Registration<EditorNameSpaceCallback> configNS;
    Registration<AddObjectCallback> addObjectToConfig;
    Registration<DeleteObjectCallback> deleteObjectFromConfig;
    Registration<AddSubConfigCallback> addSubConfigToObject;
    Registration<EditorSetCurConfigCallback> setCurConfig;
    Registration<StateObjectsChangedCallback> stateObjectsChanged;
    Registration<CloseOpenedObjectCallback> closeOpenedObject;
    Registration<PTCModeReportCallback> ptcMode;
    Registration<CleareConfigTVCallback> cleareConfigTV;
    WSCallbacks ws;
    PanesWSCallbacks panesWS;
    RadioWSCallbacks radioWS;
    Registration<NeedUpdateObjectCallback> needUpdateObject;
    Registration<ListSubWSCallback> listSubWS;
    PhoneLinesWSCallbacks phoneLinesWS;
    Registration<SoundMessagesCallback> soundMessagesWS;
    Registration<NewDefExCallback> newDefExWS;
    COCCallbacks coc;
    CtrlCallbacks ctrl;
    Registration<CtrlRadioGroupsCallback> ctrlRadioGroup;
    Registration<CtrlEndPointCallback> ctrlEndPoint;
    Registration<CtrlRadioPropertiesCallback> ctrlRadioPropertyesEx;
    FDGCallbacks fdg;
    Registration<DGOpenedCallback> openDG;
    QSIGDGCallbacks qsigDG;
    TCPDGCallbacks tcpDG;
    DGProtocolCallbacks sipDG;
    DGProtocolCallbacks iax2DG;
    DGCallbacks dg;
    FDirectoryCallbacks fDirectory;
    PhoneLibCallbacks phoneLib;
    FGroupCallbacks fGroup;
    GroupAbonentCallbacks groupAbonent;
    CfgSetCallbacks cfgSet;
    Registration<CfgDevicesListCallback> cfgDevicesList;
    Registration<GetAbonentsCallback> getAbonents;
    ServerCallbacks server;
};
// Every row holds pointers only: the table's functions, and a user data
// per group.
static_assert(sizeof(EditorCallbacks) == sizeof(void*) * (kCallbackSlots + kGroupCount),
              "the groups hold the table's 102 callbacks");

}  // namespace editor
}  // namespace mirel
