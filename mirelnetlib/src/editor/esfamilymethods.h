// The object families' requests as the client offers them: every named
// method is one entry that says which request row it runs, its arguments,
// and which of the row's argument fields each fills. The client's methods,
// their definitions and the C-style E-functions are all expanded from these
// lists, so a method is its row and nothing else: the bytes come from the one
// builder of familyrequests.h.
//
// X(efunction, method, row, (parameters), (argument names), fill...)
//   efunction  the C-style function that calls the method (first list only)
//   row        the operation of familyrequests.h whose row the method runs
//   fill       statements that copy the parameters into `a` (RequestArgs)
#pragma once

#include "familyrequests.h"

// Methods with a C-style function of their own.
#define MIREL_EDITOR_FAMILY_METHODS_E(X)                                                                         \
    /* server */                                                                                                 \
    X(EServerOpenToView, ServerOpenToView, ServerOpenToView, (uint32_t n), (n), a.number = n;)                    \
    X(EServerOpenToEdit, ServerOpenToEdit, ServerOpenToEdit, (uint32_t n), (n), a.number = n;)                    \
    X(EServerGetProperty, ServerGetProperty, ServerGetProperty, (_GUID g), (g), a.objectGuid = g;)                \
    X(EServerSaveProperty, ServerSaveProperty, ServerSaveProperty, (_GUID g, _CONTROL_PROPERTY_UTF8 * r), (g, r),  \
      a.objectGuid = g; a.data = r;)                                                                             \
    X(EServerCommiteChanges, ServerCommiteChanges, ServerCommiteChanges, (_GUID g), (g), a.objectGuid = g;)       \
    /* COC */                                                                                                    \
    X(ECOCOpenToView, COCOpenToView, COCOpenToView, (uint32_t n), (n), a.number = n;)                             \
    X(ECOCOpenToEdit, COCOpenToEdit, COCOpenToEdit, (uint32_t n), (n), a.number = n;)                             \
    X(ECOCGetProperty, COCGetProperty, COCGetProperty, (_GUID g), (g), a.objectGuid = g;)                         \
    X(ECOCGetLegalCtrlTypes, COCGetLegalCtrlTypes, COCGetLegalCtrlTypes, (_GUID g, uint32_t selector),            \
      (g, selector), a.objectGuid = g; a.value = selector;)                                                      \
    X(ECOCSaveProperty, COCSaveProperty, COCSaveProperty, (_GUID g, _COC_PROPERTY_UTF8 * p), (g, p),              \
      a.objectGuid = g; if (p) { a.data = p->property; a.text = p->text1; a.text2 = p->text2; })                 \
    X(ECOCSavePropertyAndUnitsOptions, COCSavePropertyAndOptions, COCSavePropertyAndUnitsOptions,                \
      (_GUID g, _COC_PROPERTY_UTF8 * p, std::string body1, std::string body2), (g, p, body1, body2),              \
      a.objectGuid = g; a.data = p ? p->property : nullptr; a.text = body1; a.text2 = body2;)                    \
    X(ECOCCommiteChanges, COCCommiteChanges, COCCommiteChanges, (_GUID g), (g), a.objectGuid = g;)                \
    /* workstation */                                                                                            \
    X(EWSOpenToView, WSOpenToView, WSOpenToView, (uint32_t n), (n), a.number = n;)                                \
    X(EWSOpenToEdit, WSOpenToEdit, WSOpenToEdit, (uint32_t n), (n), a.number = n;)                                \
    X(EWSCommiteChanges, WSCommiteChanges, WSCommiteChanges, (_GUID g), (g), a.objectGuid = g;)                   \
    X(EWSGetInCon, WSGetInCon, WSGetInCon, (_GUID g), (g), a.objectGuid = g;)                                     \
    X(EWSGetOutCon, WSGetOutCon, WSGetOutCon, (_GUID g), (g), a.objectGuid = g;)                                  \
    X(EWSGetGroupCon, WSGetGroupCon, WSGetGroupCon, (_GUID g), (g), a.objectGuid = g;)                            \
    X(EWSGetPhoneControllers, WSGetPhoneControllers, WSGetPhoneControllers, (_GUID g), (g), a.objectGuid = g;)    \
    X(EWSGetPhoneAbonents, WSGetPhoneAbonents, WSGetPhoneAbonents, (_GUID g), (g), a.objectGuid = g;)             \
    X(EWSGetRadio, WSGetRadio, WSGetRadio, (_GUID g), (g), a.objectGuid = g;)                                     \
    X(EWSGetIndirect, WSGetIndirect, WSGetIndirect, (_GUID g), (g), a.objectGuid = g;)                            \
    X(EWSGetInterfase, WSGetInterfase, WSGetInterfase, (_GUID g), (g), a.objectGuid = g;)                         \
    X(EWSGetSound, WSGetSound, WSGetSound, (_GUID g), (g), a.objectGuid = g;)                                     \
    X(EWSGetDef, WSGetDef, WSGetDef, (_GUID g), (g), a.objectGuid = g;)                                           \
    X(EWSGetDefExNew, WSGetDefExNew, WSGetDefExNew, (_GUID g), (g), a.objectGuid = g;)                            \
    X(EWSGetStateArrange, WSGetStateArrange, WSGetStateArrange, (_GUID g), (g), a.objectGuid = g;)                \
    X(EWSGetStateArrangeRadioTX, WSGetStateArrangeRadioTX, WSGetStateArrangeRadioTX, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(EWSGetStateArrangeRadioListen, WSGetStateArrangeRadioListen, WSGetStateArrangeRadioListen, (_GUID g), (g),  \
      a.objectGuid = g;)                                                                                         \
    X(EWSGetConPagePaneStat, WSGetConPagePaneStat, WSGetConPagePaneStat, (_GUID g), (g), a.objectGuid = g;)       \
    X(EWSGetConButtonPaneStat, WSGetConButtonPaneStat, WSGetConButtonPaneStat, (_GUID g), (g), a.objectGuid = g;) \
    X(EWSGetPhonePagePaneStat, WSGetPhonePagePaneStat, WSGetPhonePagePaneStat, (_GUID g), (g), a.objectGuid = g;) \
    X(EWSGetArrangePhoneLines, WSGetArrangePhoneLines, WSGetArrangePhoneLines, (_GUID g), (g), a.objectGuid = g;) \
    X(EWSGetStatePhoneLines, WSGetStatePhoneLines, WSGetStatePhoneLines, (_GUID g), (g), a.objectGuid = g;)       \
    X(EWSGetRadioListenPaneStat, WSGetRadioListenPaneStat, WSGetRadioListenPaneStat, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(EWSGetRadioTXPaneStat, WSGetRadioTXPaneStat, WSGetRadioTXPaneStat, (_GUID g), (g), a.objectGuid = g;)       \
    X(EWSGetSubWSList, WSGetSubWSList, WSGetSubWSList, (_GUID g), (g), a.objectGuid = g;)                         \
    X(EWSGetSoundMessages, WSGetSoundMessages, WSGetSoundMessages, (_GUID g), (g), a.objectGuid = g;)             \
    X(EWSGetOneSoundMessages, WSGetOneSoundMessages, WSGetOneSoundMessages,                                      \
      (_GUID g, uint32_t kind, uint32_t index), (g, kind, index), a.objectGuid = g; a.value = kind; a.last = index;) \
    X(EWSSaveDef, WSSaveDef, WSSaveDef, (_GUID g, _WS_DEFEX_UTF8 * r), (g, r), a.objectGuid = g; a.data = r;)      \
    X(EWSSaveDefExNew, WSSaveDefExNew, WSSaveDefExNew, (_GUID g, _WS_NDEFEX_UTF8 * r), (g, r),                    \
      a.objectGuid = g; a.data = r;)                                                                             \
    X(EWSSaveStateArrange, WSSaveStateArrange, WSSaveStateArrange, (_GUID g, _WS_STATE_ARRANGE_UTF8 * r, uint32_t n), \
      (g, r, n), a.objectGuid = g; a.data = r; a.n = n;)                                                          \
    X(EWSSaveStateArrangeRadioTX, WSSaveStateArrangeRadioTX, WSSaveStateArrangeRadioTX,                          \
      (_GUID g, _WS_STATE_ARRANGE_UTF8 * r, uint32_t n), (g, r, n), a.objectGuid = g; a.data = r; a.n = n;)       \
    X(EWSSaveStateArrangeRadioListen, WSSaveStateArrangeRadioListen, WSSaveStateArrangeRadioListen,              \
      (_GUID g, _WS_STATE_ARRANGE_UTF8 * r, uint32_t n), (g, r, n), a.objectGuid = g; a.data = r; a.n = n;)       \
    X(EWSSaveConPagePaneStat, WSSaveConPagePaneStat, WSSaveConPagePaneStat, (_GUID g, CS_CONPAGEPANESTATE_UTF8 * r), \
      (g, r), a.objectGuid = g; a.data = r;)                                                                     \
    X(EWSSaveConButtonPaneStat, WSSaveConButtonPaneStat, WSSaveConButtonPaneStat, (_GUID g, CONBUTTONPANESTATE * r), \
      (g, r), a.objectGuid = g; a.data = r;)                                                                     \
    X(EWSSavePhonePagePaneStat, WSSavePhonePagePaneStat, WSSavePhonePagePaneStat,                                \
      (_GUID g, CS_PHONEPAGEPANESTATE_UTF8 * r), (g, r), a.objectGuid = g; a.data = r;)                           \
    X(EWSSaveArrangePhoneLines, WSSaveArrangePhoneLines, WSSaveArrangePhoneLines,                                \
      (_GUID g, _WS_STATE_ARRANGE_PHONE_CON_UTF8 * r, uint32_t n), (g, r, n), a.objectGuid = g; a.data = r; a.n = n;) \
    X(EWSSaveStatePhoneLines, WSSaveStatePhoneLines, WSSaveStatePhoneLines, (_GUID g, _WS_PROPERTY_PHONE_LINES * r), \
      (g, r), a.objectGuid = g; a.data = r;)                                                                     \
    X(EWSSaveRadioListenPaneStat, WSSaveRadioListenPaneStat, WSSaveRadioListenPaneStat,                          \
      (_GUID g, RADIOLISTENPANESTATE * r), (g, r), a.objectGuid = g; a.data = r;)                                 \
    X(EWSSaveRadioTXPaneStat, WSSaveRadioTXPaneStat, WSSaveRadioTXPaneStat, (_GUID g, RADIOTXPANESTATE * r),      \
      (g, r), a.objectGuid = g; a.data = r;)                                                                     \
    X(EWSSaveAccessiblePhoneControllers, WSSaveAccessiblePhoneControllers, WSSaveAccessiblePhoneControllers,     \
      (_GUID g, unsigned* ids, uint32_t n), (g, ids, n), a.objectGuid = g; a.data = ids; a.n = n;)                \
    X(EWSSaveSound, WSSaveSound, WSSaveSound, (_GUID g, char* data, uint32_t len), (g, data, len),                \
      a.objectGuid = g; a.data = data; a.n = len;)                                                               \
    X(EWSSaveSound2, WSSaveSound2, WSSaveSound2,                                                                  \
      (_GUID g, _WS_SOUNDVOLUMESSTATE * v, _WS_SOUNDMESSAGESSTATE_UTF8 * m), (g, v, m),                           \
      a.objectGuid = g; a.data = v; a.data2 = m;)                                                                \
    X(EWSSaveSoundMessages, WSSaveSoundMessages, WSSaveSoundMessages,                                            \
      (_GUID g, uint32_t count, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8 * r), (g, count, size, r),   \
      a.objectGuid = g; a.value = count; a.data = r; a.n = size;)                                                \
    X(EWSSaveOneSoundMessages, WSSaveOneSoundMessage, WSSaveOneSoundMessage,                                     \
      (_GUID g, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8 * r), (g, size, r),                          \
      a.objectGuid = g; a.data = r; a.n = size;)                                                                 \
    X(EWSGetFileFromType, WSGetFileFromType, WSGetFileFromType, (_GUID g, const char* extension), (g, extension), \
      a.objectGuid = g; a.extension = extension;)                                                                \
    X(EWSSendFileFromType, WSSendFileFromType, WSSendFileFromType, (_GUID g, const char* extension),              \
      (g, extension), a.objectGuid = g; a.extension = extension;)                                                \
    /* controller */                                                                                             \
    X(ECtrlOpenToView, CtrlOpenToView, CtrlOpenToView, (uint32_t n, uint32_t extra), (n, extra),                  \
      a.number = n; a.extra = extra;)                                                                            \
    X(ECtrlOpenToEdit, CtrlOpenToEdit, CtrlOpenToEdit, (uint32_t n, uint32_t extra), (n, extra),                  \
      a.number = n; a.extra = extra;)                                                                            \
    X(ECtrlCommiteChanges, CtrlCommiteChanges, CtrlCommiteChanges, (_GUID g), (g), a.objectGuid = g;)             \
    X(ECtrlGetProperty, CtrlGetProperty, CtrlGetProperty, (_GUID g), (g), a.objectGuid = g;)                      \
    X(ECtrlGetTunes, CtrlGetTunes, CtrlGetTunes, (_GUID g), (g), a.objectGuid = g;)                               \
    X(ECtrlGetLegalTypes, CtrlGetLegalTypes, CtrlGetLegalTypes, (_GUID g), (g), a.objectGuid = g;)                \
    X(ECtrlGetArrayRadioGroup, CtrlGetArrayRadioGroup, CtrlGetArrayRadioGroup, (_GUID g), (g), a.objectGuid = g;) \
    X(ECtrlSendInsertToNewRadioGroup, CtrlSendInsertToNewRadioGroup, CtrlSendInsertToNewRadioGroup,              \
      (_GUID g, std::string name), (g, name), a.objectGuid = g; a.text = name;)                                   \
    X(ECtrlSendInsertToRadioGroup, CtrlSendInsertToRadioGroup, CtrlSendInsertToRadioGroup,                       \
      (_GUID g, uint32_t group, std::string name), (g, group, name), a.objectGuid = g; a.word = group; a.text = name;) \
    X(ECtrlSendExcludeFromRadioGroup, CtrlSendExcludeFromRadioGroup, CtrlSendExcludeFromRadioGroup, (_GUID g),    \
      (g), a.objectGuid = g;)                                                                                    \
    X(ECtrlSendProperty, CtrlSendProperty, CtrlSendProperty, (_GUID g, _CTRL_PROPERTY_UTF8 * r), (g, r),          \
      a.objectGuid = g; a.data = r;)                                                                             \
    X(ECtrlSendTune, CtrlSendTune, CtrlSendTune, (_GUID g, _CTRL_TUNE_UTF8 * r), (g, r), a.objectGuid = g; a.data = r;) \
    X(ECtrlGetTelephonya, CtrlGetTelephonya, CtrlGetTelephonya, (_GUID g), (g), a.objectGuid = g;)                \
    X(ECtrlSendTelephonya, CtrlSendTelephonya, CtrlSendTelephonya, (_GUID g, _CTRL_MFC_R2_UTF8 * r), (g, r),      \
      a.objectGuid = g; a.data = r;)                                                                             \
    X(ECtrlGetAbonentsNamesList, CtrlGetAbonentsNamesList, CtrlGetAbonentsNamesList, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(ECtrlGetAllInAbonentsNamesList, CtrlGetAllInAbonentsNamesList, CtrlGetAllInAbonentsNamesList, (_GUID g),    \
      (g), a.objectGuid = g;)                                                                                    \
    X(ECtrlGetAssingInAbonentsList, CtrlGetAssingInAbonentsList, CtrlGetAssingInAbonentsList, (_GUID g), (g),     \
      a.objectGuid = g;)                                                                                         \
    X(ECtrlSendAbonentsNamesList, CtrlSendAbonentsNamesList, CtrlSendAbonentsNamesList,                          \
      (_GUID g, uint32_t count, unsigned char* names, uint32_t size), (g, count, names, size),                    \
      a.objectGuid = g; a.word = count; a.data = names; a.n = size;)                                             \
    X(ECtrlSendOperatorsTelOrNumberList, CtrlSendOperatorsTelOrNumberList, CtrlSendOperatorsTelOrNumberList,     \
      (_GUID g, uint32_t count, unsigned char* names, uint32_t size), (g, count, names, size),                    \
      a.objectGuid = g; a.word = count; a.data = names; a.n = size;)                                             \
    X(ECtrlSendAssingInAbonentsList, CtrlSendAssingInAbonentsList, CtrlSendAssingInAbonentsList,                 \
      (_GUID g, uint32_t idCount, unsigned* ids, uint32_t size, unsigned char* names), (g, idCount, ids, size, names), \
      a.objectGuid = g; a.data = ids; a.n = idCount; a.data2 = names; a.n2 = size;)                              \
    X(ECtrlGetEndPoint, CtrlGetEndPoint, CtrlGetEndPoint, (_GUID g), (g), a.objectGuid = g;)                      \
    X(ECtrlSendEndPoint, CtrlSendEndPoint, CtrlSendEndPoint, (_GUID g, _CTRL_ENDPOINT * r), (g, r),               \
      a.objectGuid = g; a.data = r;)                                                                             \
    X(ECtrlGetRadioPropertyEx, CtrlGetRadioPropertyesEx, CtrlGetRadioPropertyesEx, (_GUID g), (g),                \
      a.objectGuid = g;)                                                                                         \
    X(ECtrlSendRadioPropertyEx, CtrlSendRadioPropertyesEx, CtrlSendRadioPropertyesEx,                            \
      (_GUID g, _CTRL_PROPERTYESEX_RADIO * r), (g, r), a.objectGuid = g; a.data = r;)                             \
    /* directory folder, phone library, group folder, group */                                                   \
    X(EFolderDirectoryOpenToView, FolderDirectoryOpenToView, FolderDirectoryOpenToView, (), (), )                 \
    X(EFolderDirectoryOpenToEdit, FolderDirectoryOpenToEdit, FolderDirectoryOpenToEdit, (), (), )                 \
    X(EFDirGetAllDirectory, FDirGetAllDirectory, FDirGetAllDirectory, (_GUID g), (g), a.objectGuid = g;)          \
    X(EPhoneLibOpenToView, PhoneLibOpenToView, PhoneLibOpenToView, (uint32_t n), (n), a.number = n;)              \
    X(EPhoneLibOpenToEdit, PhoneLibOpenToEdit, PhoneLibOpenToEdit, (uint32_t n), (n), a.number = n;)              \
    X(EPhoneLibGetListPhones, PhoneLibGetListPhones, PhoneLibGetListPhones, (_GUID g), (g), a.objectGuid = g;)    \
    X(EPhoneLibGetListPhonesStations, PhoneLibGetListPhonesStations, PhoneLibGetListPhonesStations, (_GUID g),    \
      (g), a.objectGuid = g;)                                                                                    \
    X(EPhoneLibSendProperty, PhoneLibSendProperty, PhoneLibSendProperty, (_GUID g, std::string text), (g, text),  \
      a.objectGuid = g; a.text = text;)                                                                          \
    X(EPhoneLibAddOnePhone, PhoneLibAddOnePhone, PhoneLibAddOnePhone, (_GUID g, _DIR_PHONE_ABONENT_UTF8 * r),     \
      (g, r), a.objectGuid = g; a.data = r;)                                                                     \
    X(EPhoneLibChangeOnePhone, PhoneLibChangeOnePhone, PhoneLibChangeOnePhone,                                   \
      (_GUID g, _DIR_PHONE_ABONENT_UTF8 * r), (g, r), a.objectGuid = g; a.data = r;)                              \
    X(EPhoneLibDeleteOnePhone, PhoneLibDeleteOnePhone, PhoneLibDeleteOnePhone, (_GUID g, uint32_t id), (g, id),   \
      a.objectGuid = g; a.value = id;)                                                                           \
    X(EPhoneLibDeletePhones, PhoneLibDeletePhones, PhoneLibDeletePhones,                                         \
      (_GUID g, _DIR_PHONE_ABONENT_UTF8 * r, uint32_t n), (g, r, n), a.objectGuid = g; a.data = r; a.n = n;)      \
    X(EPhoneLibCommiteChanges, PhoneLibCommiteChanges, PhoneLibCommiteChanges, (_GUID g), (g), a.objectGuid = g;) \
    X(EFolderGroupOpenToView, FolderGroupOpenToView, FolderGroupOpenToView, (), (), )                             \
    X(EFolderGroupOpenToEdit, FolderGroupOpenToEdit, FolderGroupOpenToEdit, (), (), )                             \
    X(EFolderGroupGetAll, FolderGroupGetAll, FolderGroupGetAll, (_GUID g, unsigned long requestId),               \
      (g, requestId), a.objectGuid = g; a.requestId = requestId;)                                                \
    X(EFolderGroupSendAll, FolderGroupSendAll, FolderGroupSendAll,                                               \
      (_GUID g, _GROUP_EXW_UTF8 * groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8 * members, uint32_t m,               \
       unsigned long requestId),                                                                                 \
      (g, groups, n, members, m, requestId), a.objectGuid = g; a.data = groups; a.n = n; a.data2 = members;       \
      a.n2 = m; a.requestId = requestId;)                                                                        \
    X(EFolderGroupCommiteChanges, FolderGroupCommiteChanges, FolderGroupCommiteChanges, (_GUID g), (g),           \
      a.objectGuid = g;)                                                                                         \
    X(EGroupAbonentOpenToView, GroupAbonentOpenToView, GroupAbonentOpenToView, (uint32_t n), (n), a.number = n;)  \
    X(EGroupAbonentOpenToEdit, GroupAbonentOpenToEdit, GroupAbonentOpenToEdit, (uint32_t n), (n), a.number = n;)  \
    X(EGroupAbonentGetListMember, GroupAbonentGetListMember, GroupAbonentGetListMember, (_GUID g), (g),           \
      a.objectGuid = g;)                                                                                         \
    X(EGroupAbonentGetArrInCon, GroupAbonentGetArrInCon, GroupAbonentGetArrInCon, (_GUID g), (g), a.objectGuid = g;) \
    X(EGroupAbonentGetArrOutCon, GroupAbonentGetArrOutCon, GroupAbonentGetArrOutCon, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(EGroupAbonentGetArrInDirect, GroupAbonentGetArrInDirect, GroupAbonentGetArrInDirect, (_GUID g), (g),        \
      a.objectGuid = g;)                                                                                         \
    X(EGroupAbonentSendProperty, GroupAbonentSendProperty, GroupAbonentSendProperty, (_GUID g, std::string text), \
      (g, text), a.objectGuid = g; a.text = text;)                                                               \
    X(EGroupAbonentSendArrMember, GroupAbonentSendArrMember, GroupAbonentSendArrMember,                          \
      (_GUID g, _GROUP_ITEM_CON_UTF8 * r, uint32_t n), (g, r, n), a.objectGuid = g; a.data = r; a.n = n;)         \
    X(EGroupAbonentCommiteChanges, GroupAbonentCommiteChanges, GroupAbonentCommiteChanges, (_GUID g), (g),        \
      a.objectGuid = g;)                                                                                         \
    /* digital gateway and its folder */                                                                         \
    X(EDGOpenToView, DGOpenToView, DGOpenToView, (uint32_t n), (n), a.number = n;)                                \
    X(EDGOpenToEdit, DGOpenToEdit, DGOpenToEdit, (uint32_t n), (n), a.number = n;)                                \
    X(EDGCommiteChanges, DGCommiteChanges, DGCommiteChanges, (_GUID g), (g), a.objectGuid = g;)                   \
    X(EFolderDGOpenToView, FolderDGOpenToView, FolderDGOpenToView, (), (), )                                      \
    X(EFolderDGOpenToEdit, FolderDGOpenToEdit, FolderDGOpenToEdit, (), (), )                                      \
    X(EDGGetTCPProperty, DGGetTCPProperty, DGGetTCPProperty, (_GUID g), (g), a.objectGuid = g;)                   \
    X(EDGSendTCPProperty, DGSendTCPProperty, DGSendTCPProperty, (_GUID g, _DG_PROPERTY_UTF8 * p), (g, p),         \
      a.objectGuid = g; a.data = p;)                                                                             \
    X(EDGGetTCPRemoteSystems, DGGetTCPRemoteSystems, DGGetTCPRemoteSystems, (_GUID g), (g), a.objectGuid = g;)    \
    X(EDGGetTCPRemoteSystemsRef, DGGetTCPRemoteSystemsRef, DGGetTCPRemoteSystemsRef, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(EDGGetTCPLocalInterfaces, DGGetTCPLocalInterfaces, DGGetTCPLocalInterfaces, (_GUID g), (g), a.objectGuid = g;) \
    X(EDGGetQSIGProperty, DGGetQSIGProperty, DGGetQSIGProperty, (_GUID g), (g), a.objectGuid = g;)                \
    X(EDGSendQSIGProperty, DGSendQSIGProperty, DGSendQSIGProperty, (_GUID g, _DG_PROPERTY_UTF8 * p), (g, p),      \
      a.objectGuid = g; a.data = p;)                                                                             \
    X(EDGGetQSIGAbonentsNumbers, DGGetQSIGAbonentsNumbers, DGGetQSIGAbonentsNumbers, (_GUID g), (g),              \
      a.objectGuid = g;)                                                                                         \
    X(EDGGetQSIGConfig, DGGetQSIGConfig, DGGetQSIGConfig, (_GUID g), (g), a.objectGuid = g;)                      \
    X(EDGSendQSIGConfig, DGSendQSIGConfig, DGSendQSIGConfig,                                                     \
      (_GUID g, _DG_PROPERTY_UTF8 * p, unsigned char* data, uint32_t size), (g, p, data, size),                   \
      a.objectGuid = g; a.data = p; a.data2 = data; a.n2 = size;)                                                \
    X(EDGGetSIPProperty, DGGetSIPProperty, DGGetSIPProperty, (_GUID g), (g), a.objectGuid = g;)                   \
    X(EDGSendSIPProperty, DGSendSIPProperty, DGSendSIPProperty, (_GUID g, _DG_PROPERTY_UTF8 * p), (g, p),         \
      a.objectGuid = g; a.data = p;)                                                                             \
    X(EDGGetIAX2Property, DGGetIAX2Property, DGGetIAX2Property, (_GUID g), (g), a.objectGuid = g;)                \
    X(EDGSendIAX2Property, DGSendIAX2Property, DGSendIAX2Property, (_GUID g, _DG_PROPERTY_UTF8 * p), (g, p),      \
      a.objectGuid = g; a.data = p;)                                                                             \
    /* the request id of these is the caller's own: it is not sent */                                           \
    X(EDGGetConfig, DGGetConfig, DGGetConfig, (_GUID g, unsigned long id), (g, id), a.objectGuid = g; (void)id;)  \
    X(EDGGetNumPlan, DGGetNumPlan, DGGetNumPlan, (_GUID g, unsigned long id), (g, id), a.objectGuid = g; (void)id;) \
    X(EDGSendConfig, DGSendConfig, DGSendConfig,                                                                 \
      (_GUID g, _DG_PROPERTY_UTF8 * p, unsigned char* data, uint32_t size, unsigned long id), (g, p, data, size, id), \
      a.objectGuid = g; a.data = p; a.data2 = data; a.n2 = size; (void)id;)                                      \
    X(EDGSendNumPlan, DGSendNumPlan, DGSendNumPlan,                                                              \
      (_GUID g, _DG_PROPERTY_UTF8 * p, unsigned char* data, uint32_t size, unsigned long id), (g, p, data, size, id), \
      a.objectGuid = g; a.data = p; a.data2 = data; a.n2 = size; (void)id;)

// Methods the C-style set does not name (the general forms of a family).
#define MIREL_EDITOR_FAMILY_METHODS(X)                                                                           \
    X(_, OpenServer, OpenServer, (uint32_t n, uint32_t mode), (n, mode), a.number = n; a.mode = mode;)            \
    X(_, GetServerProperty, GetServerProperty, (_GUID g, uint32_t part, uint32_t value, uint32_t last),           \
      (g, part, value, last), a.objectGuid = g; a.part = part; a.value = value; a.last = last;)                  \
    X(_, OpenCOC, OpenCOC, (uint32_t n, uint32_t mode), (n, mode), a.number = n; a.mode = mode;)                  \
    X(_, GetCOCProperty, GetCOCProperty, (_GUID g, uint32_t part, uint32_t value, uint32_t last),                 \
      (g, part, value, last), a.objectGuid = g; a.part = part; a.value = value; a.last = last;)                  \
    X(_, COCSavePropertyAndOptions, COCSavePropertyAndOptions, (_GUID g, _COC_PROPERTY_UTF8 * p), (g, p),         \
      a.objectGuid = g; if (p) { a.data = p->property; a.text = p->text1; a.text2 = p->text2; })                 \
    X(_, OpenWS, OpenWS, (uint32_t n, uint32_t mode), (n, mode), a.number = n; a.mode = mode;)                    \
    X(_, GetWSProperty, GetWSProperty, (_GUID g, uint32_t part), (g, part), a.objectGuid = g; a.part = part;)     \
    X(_, SaveWSProperty, SaveWSProperty, (_GUID g, uint32_t part, char* data, uint32_t count, uint32_t size),     \
      (g, part, data, count, size), a.objectGuid = g; a.part = part; a.data = data; a.value = count; a.n = size;) \
    X(_, GetCtrlProperty, GetCtrlProperty, (_GUID g, uint32_t part), (g, part), a.objectGuid = g; a.part = part;) \
    X(_, SaveCtrlProperty, SaveCtrlProperty, (_GUID g, uint32_t part, char* data, uint32_t value, uint32_t size), \
      (g, part, data, value, size), a.objectGuid = g; a.part = part; a.data = data; a.value = value; a.n = size;) \
    X(_, SaveCtrlList, SaveCtrlList, (_GUID g, uint32_t part, unsigned char* list, uint32_t count, uint32_t size), \
      (g, part, list, count, size), a.objectGuid = g; a.part = part; a.data = list; a.word = count; a.n = size;)  \
    X(_, PhoneLibSendData, PhoneLibSendData,                                                                     \
      (_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last),                         \
      (g, part, data, size, value, last),                                                                        \
      a.objectGuid = g; a.part = part; a.data = data; a.n = size; a.value = value; a.last = last;)               \
    X(_, GetFromGroup, GetFromGroup, (_GUID g, uint32_t part), (g, part), a.objectGuid = g; a.part = part;)       \
    X(_, GroupAbonentSendData, GroupAbonentSendData,                                                             \
      (_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last),                         \
      (g, part, data, size, value, last),                                                                        \
      a.objectGuid = g; a.part = part; a.data = data; a.n = size; a.value = value; a.last = last;)               \
    X(_, GetDGProperty, GetDGProperty, (_GUID g, uint32_t part), (g, part), a.objectGuid = g; a.part = part;)     \
    X(_, DGSendProperty, DGSendProperty, (_GUID g, _DG_PROPERTY_UTF8 * p, uint32_t part), (g, p, part),           \
      a.objectGuid = g; a.data = p; a.part = part;)                                                              \
    X(_, SaveDGProperty, SaveDGProperty, (_GUID g, uint32_t part, char* data, uint32_t value, uint32_t size),     \
      (g, part, data, value, size), a.objectGuid = g; a.part = part; a.data = data; a.value = value; a.n = size;)
