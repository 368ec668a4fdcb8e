/*
 * Exposes the editor client as free functions over one process-wide holder, so callers never
 * handle the client object themselves. Most functions forward their arguments through a macro that
 * runs a lambda on the held client and hands back the result. The usual order is to create the
 * client, register callbacks, connect and log in, then open an object by number, work on it by
 * GUID and commit. Getters here have no output parameter, so a true result is not the requested
 * data. The node readers at the end stand apart: they leave the holder alone and copy one field
 * out of a tree node the caller supplies.
 */
#include "esclientextern.h"

#include "dirnavigatornodes.h"

// The one piece of state shared by the forwarding functions. There is a single client at a time,
// so two callers of this interface work on the same connection, session and selected
// configuration.
mirel::ClientHolder<CESClient> g_pRemoteEClient;

// Pastes a member call after "client.", so the argument must be one complete call; commas inside
// its parentheses do not split the macro argument. The lambda captures by reference, and the
// arguments are evaluated inside it, when With runs it. A wrapper parameter must not be called
// client, because the lambda's own parameter would hide it.
#define WITH_CLIENT(call) g_pRemoteEClient.With(false, [&](CESClient& client) { return client.call; })
// Differs from WITH_CLIENT in that the setter's own result is dropped and the lambda returns 1. A
// 1 therefore tells that the setter was run on a client, not what the setter made of the callback.
// The 0 given to With keeps the result an int, matching the wrappers' return type.
#define REGISTER(call) g_pRemoteEClient.With(0, [&](CESClient& client) { client.call; return 1; })

// --- life cycle, connection, log-in, session -------------------------------

int ECreateEditorClient()
{
    // The holder shuts the old client down and joins its receive thread
    // before the new one takes its place.
    g_pRemoteEClient.Create();
    // A constant: reaching this line means Create returned, and the value carries no further
    // report from it.
    return 1;
}

// Goes to the holder itself and not through With, since what is being ended is the holder's
// client. It returns nothing, so a caller gets no status from closing.
void ECloseEditorClient() { g_pRemoteEClient.Close(); }
// Asks the client to shut down through the ordinary forwarding path. Unlike ECloseEditorClient,
// this wrapper does not call Close on the holder.
bool EShutdown() { return WITH_CLIENT(Shutdown()); }
// Takes the address as a 32-bit number and passes it on without swapping bytes, so the caller must
// already have it in the order Connect1 expects. The notRead pointer is forwarded as well, despite
// its name.
bool EConnectToMIRELByHexIP(uint32_t ipv4, uint32_t timeoutMs, char* notRead)
{
    return WITH_CLIENT(Connect1(ipv4, timeoutMs, notRead));
}
// Same connection parameters as EConnectToMIRELByHexIP, but with the address as text. The text is
// not parsed or checked here; that is left to Connect2.
bool EConnectToMIRELByCharIP(const char* ipText, uint32_t timeoutMs, char* notRead)
{
    return WITH_CLIENT(Connect2(ipText, timeoutMs, notRead));
}
bool ELogIn(const std::string& user, const std::string& password, uint32_t value)
{
    return WITH_CLIENT(Login(user, password, value));
}
// Adds err to the ELogIn parameters, placed before value. The pointer is forwarded untested, so
// the rules for a null err are those of LoginEx.
bool ELogInEx(const std::string& user, const std::string& password, int* err, uint32_t value)
{
    return WITH_CLIENT(LoginEx(user, password, err, value));
}
bool ESGetCatalog() { return WITH_CLIENT(GetCatalog()); }
bool ESResetLogOutTimeSpane() { return WITH_CLIENT(ResetLogOutTimeSpane()); }
bool ESSetFolderPathForRx(const char* path) { return WITH_CLIENT(SetFolderPathForRx(path)); }
bool ESSetFolderPathForTx(const char* path) { return WITH_CLIENT(SetFolderPathForTx(path)); }
// A second public name for ESSetFolderPathForRx. It calls that wrapper and not the client, so both
// names stay on one path and a change to the first covers this one too.
bool ESetFolderPathForRx(const char* path) { return ESSetFolderPathForRx(path); }
bool ESetFolderPathForTx(const char* path) { return ESSetFolderPathForTx(path); }

// --- registrations ---------------------------------------------------------

int EIniteCallbackConnect(ConnectCallback f, void* ud) { return REGISTER(SetCallbackConnect(f, ud)); }
// The callback and its ud pointer travel together to the setter of the client held at that moment.
// Nothing in this layer stores the pair for a later client, and nothing here frees ud, so its
// lifetime is the caller's concern. The same holds for the other registrations.
int EIniteCallbackLogIn(EditorLoginCallback f, void* ud) { return REGISTER(SetCallbackLogin(f, ud)); }
int EIniteCallbackLogOut(LogoutCallback f, void* ud) { return REGISTER(SetCallbackLogout(f, ud)); }
int ESetCallbackNavigTV(EditorTextCallback f, void* ud) { return REGISTER(SetCallbackNavigTV(f, ud)); }
int ESetCallbackConfigTV(EditorTextCallback f, void* ud) { return REGISTER(SetCallbackConfigTV(f, ud)); }
int ESetCallbackConfigNameSpace(EditorNameSpaceCallback f, void* ud) { return REGISTER(SetCallbackConfigNS(f, ud)); }
// Alias of ESetCallbackConfigNameSpace. Both names end in SetCallbackConfigNS, so a registration
// through either one addresses the same setter.
int ESetCallbackConfigNS(EditorNameSpaceCallback f, void* ud) { return ESetCallbackConfigNameSpace(f, ud); }
int ESetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud)
{
    return REGISTER(SetCallbackCleareConfigTV(f, ud));
}
int ESetCallbackAddObjectToConfig(AddObjectCallback f, void* ud)
{
    return REGISTER(SetCallbackAddObjectToConfig(f, ud));
}
int ESetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud)
{
    return REGISTER(SetCallbackDeleteObjectFromConfig(f, ud));
}
int ESetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud)
{
    return REGISTER(SetCallbackAddSubConfigToObject(f, ud));
}
int ESetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud)
{
    return REGISTER(SetCallbackSetCurConfig(f, ud));
}
int ESetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud)
{
    return REGISTER(SetCallbackStateObjectsChanged(f, ud));
}
int ESetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud)
{
    return REGISTER(SetCallbackCloseOpenedObject(f, ud));
}
int ESetCallbackPTCMode(PTCModeReportCallback f, void* ud) { return REGISTER(SetCallbackPTCMode(f, ud)); }
// Registers twelve callbacks in one call, in the exact order SetCallbackWS takes them, with the
// one ud shared by the whole group. There is no wrapper here for replacing a single member of the
// group, so changing one means passing all twelve again.
int ESetCallbackWS(ObjectOpenedCallback a, WSStateArrangeCallback b, InConCallback c, OutConCallback d,
                   RadioConCallback e, PhoneAbonentsCallback f, PhoneControllersCallback g, GroupConCallback h,
                   IndirectCallback i, WSDefExCallback j, WSSoundCallback k, ObjectAckCallback l, void* ud)
{
    return REGISTER(SetCallbackWS(a, b, c, d, e, f, g, h, i, j, k, l, ud));
}
// Shares the member name SetCallbackInterfaceWS with ESetCallbackPhonesLinesWS. The argument list
// selects the variant: three callbacks plus ud here, two plus ud there. Adding or dropping a
// parameter in either wrapper can therefore change which variant is chosen.
int ESetCallbackPaneStatWS(ConPagePaneCallback a, ConButtonPaneCallback b, PhonePagePaneCallback c, void* ud)
{
    return REGISTER(SetCallbackInterfaceWS(a, b, c, ud));
}
int ESetCallbackPhonesLinesWS(ArrangePhoneLinesCallback a, StatePhoneLinesCallback b, void* ud)
{
    return REGISTER(SetCallbackInterfaceWS(a, b, ud));
}
// The first two parameters have the same type, WSStateArrangeCallback, so swapping them still
// compiles. Keep a before b all the way from the caller to SetCallbackRadioWS.
int ESetCallbackRadioWS(WSStateArrangeCallback a, WSStateArrangeCallback b, RadioConCallback c,
                        RadioListenPaneCallback d, RadioTXPaneCallback e, void* ud)
{
    return REGISTER(SetCallbackRadioWS(a, b, c, d, e, ud));
}
int ESetCallbackListSubWS(ListSubWSCallback f, void* ud) { return REGISTER(SetCallbackListSubWS(f, ud)); }
int ESetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud)
{
    return REGISTER(SetCallbackNeedUpdateObject(f, ud));
}
int ESetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud)
{
    return REGISTER(SetCallbackSoundMessagesWS(f, ud));
}
int ESetCallbackNewDefExWS(NewDefExCallback f, void* ud) { return REGISTER(SetCallbackNewDefExWS(f, ud)); }
int ESetCallbackCOC(ObjectOpenedCallback a, COCPropertyCallback b, COCLegalTypesCallback c, ObjectAckCallback d,
                    void* ud)
{
    return REGISTER(SetCallbackCOC(a, b, c, d, ud));
}
// Parameters d and g are both CtrlValueDataCallback, with three other callbacks between them. The
// compiler cannot notice if those two are exchanged, so their positions have to be kept by hand.
int ESetCallbackCtrl(ObjectOpenedCallback a, CtrlPropertyCallback b, CtrlTuneCallback c, CtrlValueDataCallback d,
                     CtrlRadioGroupChangeCallback e, CtrlTelephonyCallback f, CtrlValueDataCallback g,
                     CtrlInternalAbonentsCallback h, CtrlAssignedCallback i, ObjectAckCallback j, void* ud)
{
    return REGISTER(SetCallbackCtrl(a, b, c, d, e, f, g, h, i, j, ud));
}
int ESetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud)
{
    return REGISTER(SetCallbackCtrlRadioGroup(f, ud));
}
int ESetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud) { return REGISTER(SetCallbackCtrlEndPoint(f, ud)); }
int ESetCallbackCtrlRadioPropertyEx(CtrlRadioPropertiesCallback f, void* ud)
{
    return REGISTER(SetCallbackCtrlRadioPropertyesEx(f, ud));
}
// Alias that calls ESetCallbackCtrlRadioPropertyEx, which in turn uses the client method spelled
// with "Propertyes". Both public spellings thus reach one setter.
int ESetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud)
{
    return ESetCallbackCtrlRadioPropertyEx(f, ud);
}
int ESetCallbackFDG(ObjectOpenedCallback a, RemoteSystemsCallback b, ObjectAckCallback c, void* ud)
{
    return REGISTER(SetCallbackFDG(a, b, c, ud));
}
// DGPropertyCallback is also the first parameter of the QSIG, SIP and IAX2 registrations, but each
// of them goes to its own setter. Registering a function here does not register it for the other
// protocols, even when it is the same function.
int ESetCallbackTCPDG(DGPropertyCallback a, TCPRemoteSystemsCallback b, TCPLocalInterfacesCallback c,
                      ObjectAckCallback d, void* ud)
{
    return REGISTER(SetCallbackTCPDG(a, b, c, d, ud));
}
int ESetCallbackOpenDG(DGOpenedCallback f, void* ud) { return REGISTER(SetCallbackOpenDG(f, ud)); }
int ESetCallbackQSIGDG(DGPropertyCallback a, DGBytesCallback b, QSIGAbonentsCallback c, QSIGFullConfigCallback d,
                       ObjectAckCallback e, void* ud)
{
    return REGISTER(SetCallbackQSIGDG(a, b, c, d, e, ud));
}
int ESetCallbackSIPDG(DGPropertyCallback a, ObjectAckCallback b, void* ud)
{
    return REGISTER(SetCallbackSIPDG(a, b, ud));
}
int ESetCallbackIAX2DG(DGPropertyCallback a, ObjectAckCallback b, void* ud)
{
    return REGISTER(SetCallbackIAX2DG(a, b, ud));
}
// Parameters b and c share the type DGConfigCallback, so only their position tells them apart. An
// exchange compiles and would deliver each kind of data to the other handler.
int ESetCallbackDG(DGOpenedCallback a, DGConfigCallback b, DGConfigCallback c, ObjectAckCallback d, void* ud)
{
    return REGISTER(SetCallbackDG(a, b, c, d, ud));
}
int ESetCallbackPhoneLib(ObjectOpenedCallback a, PhoneLibDirectoryCallback b, PhoneLibStationsCallback c,
                         ObjectAckCallback d, void* ud)
{
    return REGISTER(SetCallbackPhoneLib(a, b, c, d, ud));
}
int ESetCallbackFGroup(ObjectOpenedCallback a, GroupListCallback b, ObjectAckCallback c, void* ud)
{
    return REGISTER(SetCallbackFGroup(a, b, c, ud));
}
int ESetCallbackGroup(ObjectOpenedCallback a, GroupPropertyCallback b, InConCallback c, OutConCallback d,
                      IndirectCallback e, ObjectAckCallback f, void* ud)
{
    return REGISTER(SetCallbackGroup(a, b, c, d, e, f, ud));
}
int ESetCallbackFDirectory(ObjectOpenedCallback a, DirectoryListCallback b, ObjectAckCallback c, void* ud)
{
    return REGISTER(SetCallbackFDirectory(a, b, c, ud));
}
int ESetCallbackServer(ObjectOpenedCallback a, ServerPropertyCallback b, ObjectAckCallback c, void* ud)
{
    return REGISTER(SetCallbackServer(a, b, c, ud));
}
// The first two callbacks are both of type CfgSetCallback and are distinguished by order alone.
// The third has its own type for the parameters of the set.
int EIniteCallbacksCfgSet(CfgSetCallback a, CfgSetCallback b, CfgSetParamsCallback c, void* ud)
{
    return REGISTER(IniteCallbackCfgSet(a, b, c, ud));
}
int EIniteCallbacksCfgDevicesList(CfgDevicesListCallback f, void* ud)
{
    return REGISTER(IniteCallbackCfgDevicesList(f, ud));
}
int EIniteCallbacksGetAbonents(GetAbonentsCallback f, void* ud) { return REGISTER(IniteCallbackGetAbonents(f, ud)); }

// --- the selected configuration and its objects ----------------------------

bool ESetSelectConfigIdGUID(_NavigIdGUID* id) { return WITH_CLIENT(SetSelectConfigIdGUID(id)); }
// The id record is passed by pointer and not copied in this layer, so it must stay valid at least
// until the call returns. That applies to the other functions taking a _NavigIdGUID pointer as
// well.
bool ESRequestOpenSelectConfig(_NavigIdGUID* id) { return WITH_CLIENT(RequestOpenSelectConfig(id)); }
bool ESRequestOpenConfigNameSpace(_NavigIdGUID* id) { return WITH_CLIENT(RequestOpenConfigNameSpace(id)); }
bool EReleaseObject() { return WITH_CLIENT(ReleaseObject()); }
bool ESetSelectedConfigAsCurrent() { return WITH_CLIENT(SetSelectedConfigAsCurrent()); }
bool EGetOpenedObjectsStates() { return WITH_CLIENT(GetOpenedObjectsStates()); }
bool ECloseOpenedObject() { return WITH_CLIENT(CloseOpenedObject()); }
// The 64-bit requestId is forwarded unchanged, with no check for zero or for a value used before.
// A caller that matches replies by this number has to keep it distinct itself.
bool ESetPTCEditMode(uint64_t requestId) { return WITH_CLIENT(SetPTCEditMode(requestId)); }
bool ESetPTCViewMode(uint64_t requestId) { return WITH_CLIENT(SetPTCViewMode(requestId)); }
bool EDeleteAllObjectsInSelectedConfig(_ALLOBJECTDELETED* rec) { return WITH_CLIENT(DeleteAllObjectToSelCfg(rec)); }
// The array ids and its element count n belong together: for three identifiers, n is 3. Neither is
// checked here against the other, so n must not exceed what the array holds. The rec pointer comes
// first, as in EDeleteAllObjectsInSelectedConfig.
bool EDeleteObjectsInSelectedConfigByList(_ALLOBJECTDELETED* rec, uint32_t* ids, uint32_t n)
{
    return WITH_CLIENT(DeleteObjectsToSelCfgByList(rec, ids, n));
}
bool ECreateTreeConcreteConfig() { return false; }

// --- adding and deleting ---------------------------------------------------

bool EAddNewServer(uint32_t n, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewServer(n, name, d));
}
bool EAddNewDocServer(uint32_t n, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewDocServer(n, name, d));
}
bool EAddNewWS(uint32_t n, const std::string& name, const std::string& d) { return WITH_CLIENT(AddNewWS(n, name, d)); }
// Three numbers of the same type stand in a row before the strings. A swap among n, p and s
// compiles, so follow the order in AddNewCOC.
bool EAddNewCOC(uint32_t n, uint32_t p, uint32_t s, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewCOC(n, p, s, name, d));
}
bool EAddNewCOCEx(_COC_PROPERTY_UTF8* property) { return WITH_CLIENT(AddNewCOCToSelectConfig(property)); }
// Takes the same record type as EAddNewCOCEx but reaches a different client method. The choice of
// function, and no field or flag set in this layer, decides which of the two operations is
// performed.
bool EAddNewCOCAndUnitsOptions(_COC_PROPERTY_UTF8* property) { return WITH_CLIENT(AddNewCOCAndOptions(property)); }
bool EAddNewATM(uint32_t n, uint32_t s, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewATM(n, s, name, d));
}
// Here the second number is the protocol, in the position where EAddNewATM has s. Both are
// uint32_t, so copying a call from one function to the other raises no type error.
bool EAddNewGatewayByType(uint32_t n, uint32_t protocol, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewGatewayByType(n, protocol, name, d));
}
// The controller functions put the owning coc number first and the controller's n second, both
// uint32_t. In this group v is a signed int and is forwarded with its sign; some of the later
// variants take it unsigned.
bool EAddNewControllerRadioPublic(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                  const std::string& d)
{
    return WITH_CLIENT(AddNewControllerRadioPublic(coc, n, s, v, name, d));
}
bool EAddNewControllerRadioIndividual(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                      const std::string& d)
{
    return WITH_CLIENT(AddNewControllerRadioIndividual(coc, n, s, v, name, d));
}
bool EAddNewControllerSingleAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                    const std::string& d)
{
    return WITH_CLIENT(AddNewControllerSingleAbonent(coc, n, s, v, name, d));
}
bool EAddNewControllerPhone(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name, const std::string& d)
{
    return WITH_CLIENT(AddNewControllerPhone(coc, n, s, v, name, d));
}
bool EAddNewControllerMultiAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                   const std::string& d)
{
    return WITH_CLIENT(AddNewControllerMultiAbonent(coc, n, s, v, name, d));
}
bool EAddNewControllerByProductType(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                    const std::string& d)
{
    return WITH_CLIENT(AddNewControllerByProductType(coc, n, s, v, name, d));
}
// Extends EAddNewControllerByProductType with a property record at the end. The separate number,
// name and description are still passed beside the record; this wrapper does not copy them into it
// or compare them with it.
bool EAddNewControllerByProductTypeEx(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                      const std::string& d,
                                      _CTRL_PROPERTY_UTF8* property)
{
    return WITH_CLIENT(AddNewControllerByProductTypeEx(coc, n, s, v, name, d, property));
}
// Here v is uint32_t, not int as in the product-type variants. A negative value from a caller is
// converted on the way in: -1 arrives as 4294967295.
bool EAddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, const std::string& name,
                              const std::string& d)
{
    return WITH_CLIENT(AddNewControllerByOther(coc, n, s, v, name, d));
}
// Has no separate number, name or description parameters, so whatever the client needs of those
// has to be in the property record. Only coc and v stay outside it.
bool EAddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property)
{
    return WITH_CLIENT(AddNewControllerEx(coc, v, property));
}
// Deletion takes the number and the name together. This layer does not verify that they belong to
// the same object, so a caller should take both from the same entry.
bool EDeleteServer(uint32_t n, const std::string& name) { return WITH_CLIENT(DeleteServer(n, name)); }
bool EDeleteWS(uint32_t n, const std::string& name) { return WITH_CLIENT(DeleteWS(n, name)); }
bool EDeleteCOC(uint32_t n, const std::string& name) { return WITH_CLIENT(DeleteCOC(n, name)); }
bool EDeleteATM(uint32_t n, const std::string& name) { return WITH_CLIENT(DeleteATM(n, name)); }
bool EDeleteDG(uint32_t n, const std::string& name) { return WITH_CLIENT(DeleteDG(n, name)); }
// Order is coc, then n, the same as when adding a controller. Both have one type, so a reversed
// pair would compile and point at a different controller.
bool EDeleteController(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteController(coc, n, name));
}
bool EDeleteControllerRadioPublic(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteControllerRadioPublic(coc, n, name));
}
bool EDeleteControllerRadioIndividual(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteControllerRadioIndividual(coc, n, name));
}
bool EDeleteControllerSingleAbonent(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteControllerSingleAbonent(coc, n, name));
}
bool EDeleteControllerPhone(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteControllerPhone(coc, n, name));
}
bool EDeleteControllerMultiAbonent(uint32_t coc, uint32_t n, const std::string& name)
{
    return WITH_CLIENT(DeleteControllerMultiAbonent(coc, n, name));
}
bool ESaveAsSubWS(uint32_t number, const std::string& name) { return WITH_CLIENT(SaveAsSubWS(number, name)); }
bool ELoadSubWS(uint32_t number, const std::string& name) { return WITH_CLIENT(LoadSubWS(number, name)); }
bool EDeleteSubWS(uint32_t number, const std::string& name) { return WITH_CLIENT(DeleteSubWS(number, name)); }
// The number and name identify the source, and target follows the name. Keeping the name between
// the two numbers means a swap of number and target has to be made across it, but both are still
// uint32_t.
bool ECopySubWSToOtherWS(uint32_t number, const std::string& name, uint32_t target)
{
    return WITH_CLIENT(CopySubWSToOtherWS(number, name, target));
}

// --- the object families ----------------------------------------------------

// server
bool EServerOpenToView(uint32_t n) { return WITH_CLIENT(ServerOpenToView(n)); }
// Opening takes the object's number, while the calls that follow take a _GUID. The returned bool
// cannot carry that GUID, so it has to reach the caller by another route before any property call
// is made. ESetCallbackServer takes an ObjectOpenedCallback for this family and should be called
// before opening.
bool EServerOpenToEdit(uint32_t n) { return WITH_CLIENT(ServerOpenToEdit(n)); }
// Has no place to write the property, so the result tells about the call and not about the data.
// The same shape, a GUID in and a bool out, is used by the getters of the other families.
bool EServerGetProperty(_GUID g) { return WITH_CLIENT(ServerGetProperty(g)); }
bool EServerSaveProperty(_GUID g, _CONTROL_PROPERTY_UTF8* r) { return WITH_CLIENT(ServerSaveProperty(g, r)); }
// Saving and committing are separate calls: EServerSaveProperty does not call this one, so a
// caller that wants both must make both, saving first. The other families with a commit function
// follow the same split.
bool EServerCommiteChanges(_GUID g) { return WITH_CLIENT(ServerCommiteChanges(g)); }

// COC
bool ECOCOpenToView(uint32_t n) { return WITH_CLIENT(COCOpenToView(n)); }
bool ECOCOpenToEdit(uint32_t n) { return WITH_CLIENT(COCOpenToEdit(n)); }
bool ECOCGetProperty(_GUID g) { return WITH_CLIENT(COCGetProperty(g)); }
bool ECOCGetLegalCtrlTypes(_GUID g, uint32_t selector) { return WITH_CLIENT(COCGetLegalCtrlTypes(g, selector)); }
bool ECOCSaveProperty(_GUID g, _COC_PROPERTY_UTF8* p) { return WITH_CLIENT(COCSaveProperty(g, p)); }
// The two bodies are both strings next to each other, so their order is not protected by type. The
// wrapper's name says units options, while the client method is called COCSavePropertyAndOptions.
bool ECOCSavePropertyAndUnitsOptions(_GUID g, _COC_PROPERTY_UTF8* p, const std::string& body1, const std::string& body2)
{
    return WITH_CLIENT(COCSavePropertyAndOptions(g, p, body1, body2));
}
bool ECOCCommiteChanges(_GUID g) { return WITH_CLIENT(COCCommiteChanges(g)); }

// workstation
bool EWSOpenToView(uint32_t n) { return WITH_CLIENT(WSOpenToView(n)); }
bool EWSOpenToEdit(uint32_t n) { return WITH_CLIENT(WSOpenToEdit(n)); }
bool EWSCommiteChanges(_GUID g) { return WITH_CLIENT(WSCommiteChanges(g)); }
bool EWSGetInCon(_GUID g) { return WITH_CLIENT(WSGetInCon(g)); }
bool EWSGetOutCon(_GUID g) { return WITH_CLIENT(WSGetOutCon(g)); }
bool EWSGetGroupCon(_GUID g) { return WITH_CLIENT(WSGetGroupCon(g)); }
bool EWSGetPhoneControllers(_GUID g) { return WITH_CLIENT(WSGetPhoneControllers(g)); }
bool EWSGetPhoneAbonents(_GUID g) { return WITH_CLIENT(WSGetPhoneAbonents(g)); }
bool EWSGetRadio(_GUID g) { return WITH_CLIENT(WSGetRadio(g)); }
bool EWSGetIndirect(_GUID g) { return WITH_CLIENT(WSGetIndirect(g)); }
bool EWSGetInterfase(_GUID g) { return WITH_CLIENT(WSGetInterfase(g)); }
bool EWSGetSound(_GUID g) { return WITH_CLIENT(WSGetSound(g)); }
bool EWSGetDef(_GUID g) { return WITH_CLIENT(WSGetDef(g)); }
bool EWSGetDefExNew(_GUID g) { return WITH_CLIENT(WSGetDefExNew(g)); }
bool EWSGetStateArrange(_GUID g) { return WITH_CLIENT(WSGetStateArrange(g)); }
bool EWSGetStateArrangeRadioTX(_GUID g) { return WITH_CLIENT(WSGetStateArrangeRadioTX(g)); }
bool EWSGetStateArrangeRadioListen(_GUID g) { return WITH_CLIENT(WSGetStateArrangeRadioListen(g)); }
bool EWSGetConPagePaneStat(_GUID g) { return WITH_CLIENT(WSGetConPagePaneStat(g)); }
bool EWSGetConButtonPaneStat(_GUID g) { return WITH_CLIENT(WSGetConButtonPaneStat(g)); }
bool EWSGetPhonePagePaneStat(_GUID g) { return WITH_CLIENT(WSGetPhonePagePaneStat(g)); }
bool EWSGetArrangePhoneLines(_GUID g) { return WITH_CLIENT(WSGetArrangePhoneLines(g)); }
bool EWSGetStatePhoneLines(_GUID g) { return WITH_CLIENT(WSGetStatePhoneLines(g)); }
bool EWSGetRadioListenPaneStat(_GUID g) { return WITH_CLIENT(WSGetRadioListenPaneStat(g)); }
bool EWSGetRadioTXPaneStat(_GUID g) { return WITH_CLIENT(WSGetRadioTXPaneStat(g)); }
bool EWSGetSubWSList(_GUID g) { return WITH_CLIENT(WSGetSubWSList(g)); }
bool EWSGetSoundMessages(_GUID g) { return WITH_CLIENT(WSGetSoundMessages(g)); }
// Narrows EWSGetSoundMessages to one entry, named by kind and index. Neither value is
// range-checked here.
bool EWSGetOneSoundMessages(_GUID g, uint32_t kind, uint32_t index)
{
    return WITH_CLIENT(WSGetOneSoundMessages(g, kind, index));
}
// Uses the _WS_DEFEX_UTF8 record, whereas EWSSaveDefExNew uses _WS_NDEFEX_UTF8. The two layouts
// are separate types, so a record filled for one cannot be passed to the other without a cast.
bool EWSSaveDef(_GUID g, _WS_DEFEX_UTF8* r) { return WITH_CLIENT(WSSaveDef(g, r)); }
bool EWSSaveDefExNew(_GUID g, _WS_NDEFEX_UTF8* r) { return WITH_CLIENT(WSSaveDefExNew(g, r)); }
// The record r is the start of an array and n is its element count. The two radio variants below
// take the same array type, so only the function name decides which arrangement is written;
// sending one list through the wrong function would compile.
bool EWSSaveStateArrange(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(WSSaveStateArrange(g, r, n));
}
bool EWSSaveStateArrangeRadioTX(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(WSSaveStateArrangeRadioTX(g, r, n));
}
bool EWSSaveStateArrangeRadioListen(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(WSSaveStateArrangeRadioListen(g, r, n));
}
bool EWSSaveConPagePaneStat(_GUID g, CS_CONPAGEPANESTATE_UTF8* r) { return WITH_CLIENT(WSSaveConPagePaneStat(g, r)); }
bool EWSSaveConButtonPaneStat(_GUID g, CONBUTTONPANESTATE* r) { return WITH_CLIENT(WSSaveConButtonPaneStat(g, r)); }
bool EWSSavePhonePagePaneStat(_GUID g, CS_PHONEPAGEPANESTATE_UTF8* r)
{
    return WITH_CLIENT(WSSavePhonePagePaneStat(g, r));
}
bool EWSSaveArrangePhoneLines(_GUID g, _WS_STATE_ARRANGE_PHONE_CON_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(WSSaveArrangePhoneLines(g, r, n));
}
bool EWSSaveStatePhoneLines(_GUID g, _WS_PROPERTY_PHONE_LINES* r) { return WITH_CLIENT(WSSaveStatePhoneLines(g, r)); }
bool EWSSaveRadioListenPaneStat(_GUID g, RADIOLISTENPANESTATE* r)
{
    return WITH_CLIENT(WSSaveRadioListenPaneStat(g, r));
}
bool EWSSaveRadioTXPaneStat(_GUID g, RADIOTXPANESTATE* r) { return WITH_CLIENT(WSSaveRadioTXPaneStat(g, r)); }
bool EWSSaveAccessiblePhoneControllers(_GUID g, unsigned* ids, uint32_t n)
{
    return WITH_CLIENT(WSSaveAccessiblePhoneControllers(g, ids, n));
}
// The buffer comes with an explicit length, and nothing here derives len from the contents. The
// caller must make sure that len bytes can be read from data.
bool EWSSaveSound(_GUID g, char* data, uint32_t len) { return WITH_CLIENT(WSSaveSound(g, data, len)); }
bool EWSSaveSound2(_GUID g, _WS_SOUNDVOLUMESSTATE* v, _WS_SOUNDMESSAGESSTATE_UTF8* m)
{
    return WITH_CLIENT(WSSaveSound2(g, v, m));
}
// Both count and size are uint32_t and come before the records, so they can be exchanged without a
// compile error. The order is count first, then size.
bool EWSSaveSoundMessages(_GUID g, uint32_t count, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return WITH_CLIENT(WSSaveSoundMessages(g, count, size, r));
}
// Drops the count parameter, since this is the one-message form, and keeps size. The client method
// has the singular name WSSaveOneSoundMessage, unlike this wrapper.
bool EWSSaveOneSoundMessages(_GUID g, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r)
{
    return WITH_CLIENT(WSSaveOneSoundMessage(g, size, r));
}
bool EWSGetFileFromType(_GUID g, const char* extension) { return WITH_CLIENT(WSGetFileFromType(g, extension)); }
bool EWSSendFileFromType(_GUID g, const char* extension) { return WITH_CLIENT(WSSendFileFromType(g, extension)); }

// controller
bool ECtrlOpenToView(uint32_t n, uint32_t extra) { return WITH_CLIENT(CtrlOpenToView(n, extra)); }
bool ECtrlOpenToEdit(uint32_t n, uint32_t extra) { return WITH_CLIENT(CtrlOpenToEdit(n, extra)); }
bool ECtrlCommiteChanges(_GUID g) { return WITH_CLIENT(CtrlCommiteChanges(g)); }
bool ECtrlGetProperty(_GUID g) { return WITH_CLIENT(CtrlGetProperty(g)); }
bool ECtrlGetTunes(_GUID g) { return WITH_CLIENT(CtrlGetTunes(g)); }
bool ECtrlGetLegalTypes(_GUID g) { return WITH_CLIENT(CtrlGetLegalTypes(g)); }
bool ECtrlGetArrayRadioGroup(_GUID g) { return WITH_CLIENT(CtrlGetArrayRadioGroup(g)); }
// Joining a new group needs just a name, as there is no group number yet. For a group that already
// exists, ECtrlSendInsertToRadioGroup takes its number as well as a name.
bool ECtrlSendInsertToNewRadioGroup(_GUID g, const std::string& name)
{
    return WITH_CLIENT(CtrlSendInsertToNewRadioGroup(g, name));
}
bool ECtrlSendInsertToRadioGroup(_GUID g, uint32_t group, const std::string& name)
{
    return WITH_CLIENT(CtrlSendInsertToRadioGroup(g, group, name));
}
// Takes no group number: the controller's GUID is all that is passed, so the group it leaves is
// not chosen by the caller.
bool ECtrlSendExcludeFromRadioGroup(_GUID g) { return WITH_CLIENT(CtrlSendExcludeFromRadioGroup(g)); }
bool ECtrlSendProperty(_GUID g, _CTRL_PROPERTY_UTF8* r) { return WITH_CLIENT(CtrlSendProperty(g, r)); }
bool ECtrlSendTune(_GUID g, _CTRL_TUNE_UTF8* r) { return WITH_CLIENT(CtrlSendTune(g, r)); }
bool ECtrlGetTelephonya(_GUID g) { return WITH_CLIENT(CtrlGetTelephonya(g)); }
bool ECtrlSendTelephonya(_GUID g, _CTRL_MFC_R2_UTF8* r) { return WITH_CLIENT(CtrlSendTelephonya(g, r)); }
bool ECtrlGetAbonentsNamesList(_GUID g) { return WITH_CLIENT(CtrlGetAbonentsNamesList(g)); }
bool ECtrlGetAllInAbonentsNamesList(_GUID g) { return WITH_CLIENT(CtrlGetAllInAbonentsNamesList(g)); }
bool ECtrlGetAssingInAbonentsList(_GUID g) { return WITH_CLIENT(CtrlGetAssingInAbonentsList(g)); }
// The count stands before the buffer and size after it. ECtrlSendOperatorsTelOrNumberList has the
// very same signature, so the function chosen is all that separates the two lists.
bool ECtrlSendAbonentsNamesList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
{
    return WITH_CLIENT(CtrlSendAbonentsNamesList(g, count, names, size));
}
bool ECtrlSendOperatorsTelOrNumberList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
{
    return WITH_CLIENT(CtrlSendOperatorsTelOrNumberList(g, count, names, size));
}
// The order changes here: size comes before names, not after it as in the two list functions
// above. Each number precedes its own array, idCount for ids and size for names. Calls copied from
// those functions need their arguments rearranged.
bool ECtrlSendAssingInAbonentsList(_GUID g, uint32_t idCount, unsigned* ids, uint32_t size, unsigned char* names)
{
    return WITH_CLIENT(CtrlSendAssingInAbonentsList(g, idCount, ids, size, names));
}
bool ECtrlGetEndPoint(_GUID g) { return WITH_CLIENT(CtrlGetEndPoint(g)); }
bool ECtrlSendEndPoint(_GUID g, _CTRL_ENDPOINT* r) { return WITH_CLIENT(CtrlSendEndPoint(g, r)); }
// Maps onto a client method spelled with "Propertyes". Keep the two spellings in mind when
// searching for callers or for the implementation.
bool ECtrlGetRadioPropertyEx(_GUID g) { return WITH_CLIENT(CtrlGetRadioPropertyesEx(g)); }
bool ECtrlSendRadioPropertyEx(_GUID g, _CTRL_PROPERTYESEX_RADIO* r)
{
    return WITH_CLIENT(CtrlSendRadioPropertyesEx(g, r));
}

// digital gateway and its folder
bool EDGOpenToView(uint32_t n) { return WITH_CLIENT(DGOpenToView(n)); }
bool EDGOpenToEdit(uint32_t n) { return WITH_CLIENT(DGOpenToEdit(n)); }
bool EDGCommiteChanges(_GUID g) { return WITH_CLIENT(DGCommiteChanges(g)); }
// The folder needs no number, because none has to be told from another. The same goes for the
// directory and group folders.
bool EFolderDGOpenToView() { return WITH_CLIENT(FolderDGOpenToView()); }
bool EFolderDGOpenToEdit() { return WITH_CLIENT(FolderDGOpenToEdit()); }
bool EDGGetTCPProperty(_GUID g) { return WITH_CLIENT(DGGetTCPProperty(g)); }
bool EDGSendTCPProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return WITH_CLIENT(DGSendTCPProperty(g, p)); }
bool EDGGetTCPRemoteSystems(_GUID g) { return WITH_CLIENT(DGGetTCPRemoteSystems(g)); }
bool EDGGetTCPRemoteSystemsRef(_GUID g) { return WITH_CLIENT(DGGetTCPRemoteSystemsRef(g)); }
bool EDGGetTCPLocalInterfaces(_GUID g) { return WITH_CLIENT(DGGetTCPLocalInterfaces(g)); }
bool EDGGetQSIGProperty(_GUID g) { return WITH_CLIENT(DGGetQSIGProperty(g)); }
bool EDGSendQSIGProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return WITH_CLIENT(DGSendQSIGProperty(g, p)); }
bool EDGGetQSIGAbonentsNumbers(_GUID g) { return WITH_CLIENT(DGGetQSIGAbonentsNumbers(g)); }
bool EDGGetQSIGConfig(_GUID g) { return WITH_CLIENT(DGGetQSIGConfig(g)); }
// Sends the property record and the raw configuration in one call, where EDGSendQSIGProperty sends
// just the record. The size must describe data, not the record behind p.
bool EDGSendQSIGConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size)
{
    return WITH_CLIENT(DGSendQSIGConfig(g, p, data, size));
}
bool EDGGetSIPProperty(_GUID g) { return WITH_CLIENT(DGGetSIPProperty(g)); }
bool EDGSendSIPProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return WITH_CLIENT(DGSendSIPProperty(g, p)); }
bool EDGGetIAX2Property(_GUID g) { return WITH_CLIENT(DGGetIAX2Property(g)); }
bool EDGSendIAX2Property(_GUID g, _DG_PROPERTY_UTF8* p) { return WITH_CLIENT(DGSendIAX2Property(g, p)); }
// The id is an unsigned long, whose width depends on the platform: 32 bits on Windows, 64 bits on
// 64-bit Linux. Keep to values that fit 32 bits if the calling code is meant to run on both.
bool EDGGetConfig(_GUID g, unsigned long id) { return WITH_CLIENT(DGGetConfig(g, id)); }
bool EDGGetNumPlan(_GUID g, unsigned long id) { return WITH_CLIENT(DGGetNumPlan(g, id)); }
bool EDGSendConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long id)
{
    return WITH_CLIENT(DGSendConfig(g, p, data, size, id));
}
// Same parameters as EDGSendConfig, in the same order, so only the function name tells a number
// plan from a configuration.
bool EDGSendNumPlan(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long id)
{
    return WITH_CLIENT(DGSendNumPlan(g, p, data, size, id));
}

// directory folder, phone library, group folder and group
bool EFolderDirectoryOpenToView() { return WITH_CLIENT(FolderDirectoryOpenToView()); }
bool EFolderDirectoryOpenToEdit() { return WITH_CLIENT(FolderDirectoryOpenToEdit()); }
bool EFDirGetAllDirectory(_GUID g) { return WITH_CLIENT(FDirGetAllDirectory(g)); }
bool EPhoneLibOpenToView(uint32_t n) { return WITH_CLIENT(PhoneLibOpenToView(n)); }
bool EPhoneLibOpenToEdit(uint32_t n) { return WITH_CLIENT(PhoneLibOpenToEdit(n)); }
bool EPhoneLibGetListPhones(_GUID g) { return WITH_CLIENT(PhoneLibGetListPhones(g)); }
bool EPhoneLibGetListPhonesStations(_GUID g) { return WITH_CLIENT(PhoneLibGetListPhonesStations(g)); }
bool EPhoneLibSendProperty(_GUID g, const std::string& text) { return WITH_CLIENT(PhoneLibSendProperty(g, text)); }
bool EPhoneLibAddOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r) { return WITH_CLIENT(PhoneLibAddOnePhone(g, r)); }
bool EPhoneLibChangeOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r) { return WITH_CLIENT(PhoneLibChangeOnePhone(g, r)); }
// Deleting one phone needs its id alone, whereas EPhoneLibDeletePhones wants full records and
// their count.
bool EPhoneLibDeleteOnePhone(_GUID g, uint32_t id) { return WITH_CLIENT(PhoneLibDeleteOnePhone(g, id)); }
bool EPhoneLibDeletePhones(_GUID g, _DIR_PHONE_ABONENT_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(PhoneLibDeletePhones(g, r, n));
}
bool EPhoneLibCommiteChanges(_GUID g) { return WITH_CLIENT(PhoneLibCommiteChanges(g)); }
bool EFolderGroupOpenToView() { return WITH_CLIENT(FolderGroupOpenToView()); }
bool EFolderGroupOpenToEdit() { return WITH_CLIENT(FolderGroupOpenToEdit()); }
// This requestId is an unsigned long, unlike the uint64_t used by EGetAbonents and the PTC mode
// calls. Where unsigned long has 32 bits, 4294967297 would arrive as 1, so a 64-bit request
// counter cannot be shared with this call unless it stays below 4294967296.
bool EFolderGroupGetAll(_GUID g, unsigned long requestId) { return WITH_CLIENT(FolderGroupGetAll(g, requestId)); }
// Groups and members are two separate arrays, each followed by its own count: n for groups, m for
// members. Two groups with five member records between them are passed as n = 2 and m = 5.
bool EFolderGroupSendAll(_GUID g, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members, uint32_t m,
                         unsigned long requestId)
{
    return WITH_CLIENT(FolderGroupSendAll(g, groups, n, members, m, requestId));
}
bool EFolderGroupCommiteChanges(_GUID g) { return WITH_CLIENT(FolderGroupCommiteChanges(g)); }
bool EGroupAbonentOpenToView(uint32_t n) { return WITH_CLIENT(GroupAbonentOpenToView(n)); }
bool EGroupAbonentOpenToEdit(uint32_t n) { return WITH_CLIENT(GroupAbonentOpenToEdit(n)); }
bool EGroupAbonentGetListMember(_GUID g) { return WITH_CLIENT(GroupAbonentGetListMember(g)); }
bool EGroupAbonentGetArrInCon(_GUID g) { return WITH_CLIENT(GroupAbonentGetArrInCon(g)); }
bool EGroupAbonentGetArrOutCon(_GUID g) { return WITH_CLIENT(GroupAbonentGetArrOutCon(g)); }
bool EGroupAbonentGetArrInDirect(_GUID g) { return WITH_CLIENT(GroupAbonentGetArrInDirect(g)); }
bool EGroupAbonentSendProperty(_GUID g, const std::string& text)
{
    return WITH_CLIENT(GroupAbonentSendProperty(g, text));
}
bool EGroupAbonentSendArrMember(_GUID g, _GROUP_ITEM_CON_UTF8* r, uint32_t n)
{
    return WITH_CLIENT(GroupAbonentSendArrMember(g, r, n));
}
bool EGroupAbonentCommiteChanges(_GUID g) { return WITH_CLIENT(GroupAbonentCommiteChanges(g)); }

bool EAddNewDirectoryToSelectConfig(const std::string& name)
{
    return WITH_CLIENT(AddNewDirectoryToSelectConfig(name));
}
// Identifies the library by name alone, although it is opened by number. EDeleteGroup, in
// contrast, takes both a number and a name.
bool EDeletePhoneLib(const std::string& name) { return WITH_CLIENT(DeletePhoneLib(name)); }
bool EAddNewGroupToSelectConfig(const std::string& name, const std::string& description)
{
    return WITH_CLIENT(AddNewGroupToSelectConfig(name, description));
}
bool EDeleteGroup(uint32_t identificator, const std::string& name)
{
    return WITH_CLIENT(DeleteGroup(identificator, name));
}
bool EWSSaveInCon() { return true; }
bool ECtrlGetAllInternalAbonentsList() { return true; }
bool EFDGGetRemoteSystems() { return true; }
bool EDGSendQSIGAbonentsNumbers() { return true; }
bool EDGGetQSIGFullConfig() { return true; }

// --- configuration-set services --------------------------------------------

bool EGetLogAddress(_NavigIdGUID* id) { return WITH_CLIENT(GetAddressList(id, 30)); }
// Calls the same client method as EGetLogAddress, with 32 in place of 30. That number is the sole
// difference between the two requests, so it must not be changed in one place alone.
bool EGetNotificationAddress(_NavigIdGUID* id) { return WITH_CLIENT(GetAddressList(id, 32)); }
// Sending uses the number one above the matching request: 30 reads the log list and 31 sends it,
// 32 reads the notification list and 33 sends it. In SendAddressList the number is the last
// argument, after n.
bool ESendLogAddress(_NavigIdGUID* id, unsigned char* list, uint32_t n)
{
    return WITH_CLIENT(SendAddressList(id, list, n, 31));
}
bool ESendNotificationAddress(_NavigIdGUID* id, unsigned char* list, uint32_t n)
{
    return WITH_CLIENT(SendAddressList(id, list, n, 33));
}
bool EGetCfgSetParams(_NavigIdGUID* id) { return WITH_CLIENT(GetParamsCfgSet(id)); }
bool ESendCfgSetParams(_NavigIdGUID* id, _CFGSET_PARAMS* params) { return WITH_CLIENT(SendParamsCfgSet(id, params)); }
bool EGetCfgDevicesList(_NavigIdGUID* id) { return WITH_CLIENT(GetCfgDevicesList(id)); }
// Takes no GUID, so no object has to be named for this request. The reply's callback is registered
// with EIniteCallbacksGetAbonents, which should be done first.
bool EGetAbonents(uint32_t selector, uint64_t requestId) { return WITH_CLIENT(GetAbonents(selector, requestId)); }

// --- node readers ----------------------------------------------------------

namespace {

// Lists the types that the ESGetNavigNode readers accept. A type outside these four makes those
// readers return 0 before the node is examined.
bool IsNavigatorType(int type)
{
    return type == OBJ_ROOT || type == OBJ_PROJECT || type == OBJ_CONFIG_SET || type == OBJ_CONFIG;
}

// The counterpart for the ESGetConfigNode readers. It is a closed list: a new configuration object
// type must be added here, or those readers will return 0 for its nodes.
bool IsConfigurationType(int type)
{
    switch (type) {
    case OBJ_CONTROL_FOLDER: case OBJ_DIRECTORY_FOLDER: case OBJ_ATM_FOLDER: case OBJ_ATM:
    case OBJ_DIGITAL_GATEWAY_FOLDER: case OBJ_DIGITAL_GATEWAY: case OBJ_SUB_WS: case OBJ_GROUP_FOLDER:
    case OBJ_COC_FOLDER: case OBJ_COC: case OBJ_CONTROL: case OBJ_WS_FOLDER: case OBJ_SUB_WS_FOLDER:
    case OBJ_DIRECTORY: case OBJ_CONTROLLER: case OBJ_WS: case OBJ_GROUP:
        return true;
    default:
        return false;
    }
}

// One field of the node into *out when the type is accepted and the node is
// of that type (checked before the node is read as that class).
template <typename T>
int ReadNode(void* node, int type, bool accepted, T* out, T (NavigatorNodeHolder::*field)() const)
{
    // Settled before the node is touched, so a refused type or a null out ends the call without
    // using the pointer. On each path that returns 0, *out keeps its earlier value, and callers
    // must test the result before using it.
    if (!accepted || !out)
        return 0;
    // A void pointer says nothing about what it points to, so the class pointer is obtained
    // through this check and not by a direct cast. A null result covers the case where the
    // accepted type does not fit the node.
    const NavigatorNodeHolder* n = NavigatorNodeOfType(node, type);
    if (!n)
        return 0;
    *out = (n->*field)();
    // The getter returns by value, so the caller owns the result and does not depend on the node
    // afterwards. T is deduced from both out and field, which makes a mismatch, such as a string
    // output with the numeric id getter, a compile error.
    return 1;
}

}  // namespace

// Each reader pairs one accepted-type test with one getter. With type OBJ_WS, for example,
// IsNavigatorType gives false and the result is 0; with OBJ_PROJECT the node itself is checked
// next, and 1 is returned if it matches.
int ESGetNavigNodeDescUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsNavigatorType(type), out, &NavigatorNodeHolder::GetNodeDesc);
}
int ESGetNavigNodeDescExUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsNavigatorType(type), out, &NavigatorNodeHolder::GetNodeDescEx);
}
int ESGetNavigNodeGUIDUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsNavigatorType(type), out, &NavigatorNodeHolder::GetNodeGuid);
}
// The numeric reader: T becomes uint32_t here instead of std::string, with the same checks in
// ReadNode. Since 0 may be mistaken for an id, look at the return value and not at *out to detect
// failure.
int ESGetNavigNodeID(void* node, int type, uint32_t* out)
{
    return ReadNode(node, type, IsNavigatorType(type), out, &NavigatorNodeHolder::GetNodeId);
}
// Same getter as ESGetNavigNodeDescUTF8, but gated by the configuration types. The two families
// are not interchangeable: OBJ_CONFIG is accepted there, while OBJ_COC is accepted here.
int ESGetConfigNodeDescUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsConfigurationType(type), out, &NavigatorNodeHolder::GetNodeDesc);
}
int ESGetConfigNodeDescExUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsConfigurationType(type), out, &NavigatorNodeHolder::GetNodeDescEx);
}
int ESGetConfigNodeGUIDUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, IsConfigurationType(type), out, &NavigatorNodeHolder::GetNodeGuid);
}
int ESGetConfigNodeID(void* node, int type, uint32_t* out)
{
    return ReadNode(node, type, IsConfigurationType(type), out, &NavigatorNodeHolder::GetNodeId);
}
