// The object families' requests as rows: every operation is one row
// (command, object type, part, how the address words and the data are
// filled, what refuses it, the body layout), and one builder turns a row and
// the caller's arguments into the exact message (header and payload, plus
// the bytes that follow it outside its length) or a refusal. Sizes are
// computed in 64 bits and refused above the header's i32 length field.
//
// Rows are data only: the records they carry are named by type and sized by
// sizeof. The editor client's methods (esclient.h) are plain functions that
// hand their arguments to their row through the shapes of RequestArgs below
// and send the result through one send (CESClient::SendRow), which writes
// message unless send is false (a stub: nothing goes out, success); command
// 12 goes through the session's file send, and a COC save's two texts follow
// the message as bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "familyrecords.h"
#include "types.h"

namespace mirel {
namespace families {

// Values of a row's word rules that are not constants.
constexpr uint32_t kAbsent = 0xFFFFFF00;   // no such word
constexpr uint32_t kArg = 0xFFFFFF01;      // the argument of the same name
constexpr uint32_t kN = 0xFFFFFF02;        // args.n (a record count)
constexpr uint32_t kN2 = 0xFFFFFF03;       // args.n2
constexpr uint32_t kTextLen = 0xFFFFFF04;  // the text's bytes + 1
constexpr uint32_t kMinusOne = 0xFFFFFFFF; // the word -1

enum class Body : uint8_t {
    None,     // sends nothing and succeeds
    Open,     // the 40-byte open request
    Address,  // the object address alone (a get, a commit)
    Save,     // address, [lead word], data, [mid word], data2, [text NUL]
    CocSave,  // address, the property bytes, [zero pad], two text counts; the texts follow
    File,     // address with the file-name extension in its last eight bytes
};

// What refuses a request before anything is sent.
enum Refuse : uint16_t {
    kRefuseNone = 0,
    kNeedData = 1 << 0,       // data must be given (a record pointer)
    kNeedData2 = 1 << 1,
    kSoundSelector = 1 << 2,  // value (kind) below 2, last (index) at most 18
    kRadioPublic = 1 << 3,    // the open object is a radio public controller
    kText240 = 1 << 4,        // the text with its NUL fits a 240-byte field
    kNames1 = 1 << 5,         // data: NUL-terminated names, as many as the lead word
    kNames2 = 1 << 6,         // data2: NUL-terminated names, as many as n
};

enum class Refusal : uint8_t {
    None,
    Mode,         // open mode above 1
    Part,         // part not among the row's allowed parts
    Selector,     // sound-message kind or index out of range
    NullData,     // a record or list missing where bytes are due
    NotRadioPublic,
    TextTooLong,
    NameList,     // names without a final NUL or with another number of entries
    Extension,    // missing, not starting with '.', longer than 7 characters, or naming a path
    TooLarge,     // the payload does not fit the header's length field
    Shape,        // records of another size than the row's
};

// What a null data or data2 does when the row counts bytes for it.
enum class Missing : uint8_t {
    Refused,          // the request is refused (NullData)
    LeftOut,          // its bytes are left out; the address keeps the counts
    LeftOutWithFirst, // as LeftOut, and data2 goes only after data
};

struct RequestRow {
    const char* name;
    uint8_t command;
    uint32_t objType;  // constant, or kArg (args.objType)
    Body body;
    uint32_t part;     // constant, or kArg
    uint32_t value;    // constant, kArg, kN or kN2
    uint32_t last;     // constant, kArg, kN or kN2
    uint32_t objId;    // open: constant or kArg (args.number)
    uint32_t mode;     // open: constant or kArg
    uint32_t extra;    // open: constant or kArg
    uint32_t lead;     // save: kAbsent, constant, kArg (args.word), kN or kTextLen
    uint32_t rec;      // data bytes per unit of n (1 for byte counts)
    uint32_t n;        // data units: constant, or kN
    uint32_t mid;      // save: kAbsent or kN2, the word between data and data2
    uint32_t rec2;     // data2 bytes per unit of n2
    bool text;         // save: the text and a NUL end the payload
    uint32_t pad;      // COC save: zero bytes after the property
    uint32_t allowedParts;  // bit p allows part p; 0 allows any
    uint16_t refuse;
    bool paramFromArgs;     // the header's parameter is args.requestId
    uint32_t n2;            // data2 units: constant, or kN2
    Missing missing;        // a null data or data2 where bytes are counted
};

// The caller's arguments; each row reads only the fields it names. The
// setters are the argument shapes a method hands its row: an object to open
// (Opening), an object's address (the GUID, then Part, Value, Last), typed
// records (Records, sized by their type and checked against the row), bytes
// counted by the caller (Bytes), a lead word, texts, an extension.
struct RequestArgs {
    _GUID objectGuid{};
    uint32_t objType = 0;                       // the general forms
    uint32_t number = 0, mode = 0, extra = 0;   // open
    uint32_t part = 0, value = 0, last = 0;     // the general forms
    uint32_t word = 0;                          // lead word given by the caller (a count, a group)
    const void* data = nullptr;
    uint32_t n = 0;                             // units of data
    uint32_t unit = 0;                          // sizeof a typed record of data; 0 for bytes
    const void* data2 = nullptr;
    uint32_t n2 = 0;                            // units of data2
    uint32_t unit2 = 0;
    std::string_view text, text2;               // a name or property text; the COC option texts
    const char* extension = nullptr;            // file requests
    uint64_t requestId = 0;

    RequestArgs() = default;
    explicit RequestArgs(const _GUID& object) : objectGuid(object) {}
    static RequestArgs Opening(uint32_t objectNumber, uint32_t openMode = 0, uint32_t openExtra = 0)
    {
        RequestArgs a;
        a.number = objectNumber;
        a.mode = openMode;
        a.extra = openExtra;
        return a;
    }
    RequestArgs& Type(uint32_t t) { objType = t; return *this; }
    RequestArgs& Part(uint32_t p) { part = p; return *this; }
    RequestArgs& Value(uint32_t v) { value = v; return *this; }
    RequestArgs& Last(uint32_t v) { last = v; return *this; }
    RequestArgs& Lead(uint32_t w) { word = w; return *this; }
    template <typename R>
    RequestArgs& Records(const R* records, uint32_t count = 1)
    {
        data = records;
        n = count;
        unit = sizeof(R);
        return *this;
    }
    template <typename R>
    RequestArgs& SecondRecords(const R* records, uint32_t count = 1)
    {
        data2 = records;
        n2 = count;
        unit2 = sizeof(R);
        return *this;
    }
    RequestArgs& Bytes(const void* bytes, uint32_t size) { data = bytes; n = size; unit = 0; return *this; }
    RequestArgs& SecondBytes(const void* bytes, uint32_t size) { data2 = bytes; n2 = size; unit2 = 0; return *this; }
    RequestArgs& Text(std::string_view t) { text = t; return *this; }
    RequestArgs& Texts(std::string_view t1, std::string_view t2) { text = t1; text2 = t2; return *this; }
    RequestArgs& Extension(const char* e) { extension = e; return *this; }
    RequestArgs& RequestId(uint64_t id) { requestId = id; return *this; }
};

// What the request reads of the client's state.
struct FrameContext {
    uint32_t projectId = 0;
    uint32_t setId = 0;
    _GUID configGuid{};
    uint32_t openObjId = 0;  // the id of the open echo
};

struct Request {
    bool send = true;              // false: a stub, nothing goes out
    PacketHeader header;
    std::vector<uint8_t> message;  // the 24-byte header and the payload
    std::string trailer;           // bytes sent right after the message, outside its length
};

// Builds the request of row from args. Returns Refusal::None and fills out,
// or the refusal (out is then left as it was).
Refusal BuildRequest(const RequestRow& row, const FrameContext& ctx, const RequestArgs& args, Request* out);

// The parts a workstation's general save may name: 5, 10 to 22, 27 to 29.
constexpr uint32_t kWSSaveParts = 1u << 5 | (((1u << 13) - 1) << 10) | 1u << 27 | 1u << 28 | 1u << 29;

// The words of the row table below: a row starts from its request kind and
// adds what differs, each step returning the changed row.
namespace rows {

constexpr uint8_t kOpenCommand = 5, kGetCommand = 6, kSaveCommand = 7, kCommitCommand = 8;

struct RowB {
    RequestRow r;
    constexpr RowB(uint8_t command, uint32_t type, Body body, uint32_t part)
        : r{"", command, type, body, part, 0, 0, 0, 0, 0, kAbsent, 0, 0, kAbsent, 0, false, 0, 0, kRefuseNone,
            false, kN2, Missing::Refused}
    {
    }
    constexpr RowB Words(uint32_t value, uint32_t last) const
    {
        RowB b = *this;
        b.r.value = value;
        b.r.last = last;
        return b;
    }
    constexpr RowB Refusing(uint16_t bits) const { RowB b = *this; b.r.refuse |= bits; return b; }
    constexpr RowB Parts(uint32_t mask) const { RowB b = *this; b.r.allowedParts = mask; return b; }
    // Bytes counted by the caller.
    constexpr RowB Bytes() const { RowB b = *this; b.r.rec = 1; b.r.n = kN; return b; }
    // One record of R, or a counted run of them.
    template <typename R>
    constexpr RowB One() const { RowB b = *this; b.r.rec = sizeof(R); b.r.n = 1; return b; }
    template <typename R>
    constexpr RowB Many() const { RowB b = *this; b.r.rec = sizeof(R); b.r.n = kN; return b; }
    // After the first data: records of R (counted, or a constant count), or counted bytes.
    template <typename R>
    constexpr RowB Second(uint32_t n2 = kN2) const { RowB b = *this; b.r.rec2 = sizeof(R); b.r.n2 = n2; return b; }
    constexpr RowB SecondBytes() const { RowB b = *this; b.r.rec2 = 1; return b; }
    // The byte count of the second data as a word between the two.
    constexpr RowB Mid() const { RowB b = *this; b.r.mid = kN2; b.r.rec2 = 1; return b; }
    constexpr RowB Lead(uint32_t word) const { RowB b = *this; b.r.lead = word; return b; }
    constexpr RowB Text() const { RowB b = *this; b.r.text = true; return b; }
    constexpr RowB Extra() const { RowB b = *this; b.r.extra = kArg; return b; }
    constexpr RowB Param() const { RowB b = *this; b.r.paramFromArgs = true; return b; }
    constexpr RowB Leaving(Missing m) const { RowB b = *this; b.r.missing = m; return b; }
    constexpr RowB Named(const char* name) const { RowB b = *this; b.r.name = name; return b; }
};

constexpr RowB Open(uint32_t type, uint32_t objId, uint32_t mode)
{
    RowB b(kOpenCommand, type, Body::Open, 0);
    b.r.objId = objId;
    b.r.mode = mode;
    return b;
}
constexpr RowB Get(uint32_t type, uint32_t part) { return RowB(kGetCommand, type, Body::Address, part); }
constexpr RowB Commit(uint32_t type, uint32_t step) { return RowB(kCommitCommand, type, Body::Address, step); }
constexpr RowB Save(uint32_t type, uint32_t part, uint32_t value)
{
    return RowB(kSaveCommand, type, Body::Save, part).Words(value, 0);
}
constexpr RowB FileOf(uint32_t type, uint8_t command, uint32_t part) { return RowB(command, type, Body::File, part); }
constexpr RowB Stub(uint32_t type) { return RowB(0, type, Body::None, 0); }
constexpr RowB Coc(uint32_t pad)
{
    RowB b = RowB(kSaveCommand, 112, Body::CocSave, 3).Words(1, 0).Refusing(kNeedData);
    b.r.pad = pad;
    return b;
}

}  // namespace rows

// X(name, row): the operations, each by its method's name.
#define MIREL_FAMILY_REQUESTS(X)                                                                                      \
    /* the object protocol's general forms (any object type) */                                                       \
    X(OpenObject, Open(kArg, kArg, kArg).Extra())                                                                     \
    X(GetObjectProperty, Get(kArg, kArg).Words(kArg, kArg))                                                           \
    X(SaveObjectProperty, Save(kArg, kArg, kArg).Bytes().Leaving(Missing::LeftOut))                                   \
    X(ObjectCommiteChanges, Commit(kArg, kArg))                                                                       \
    X(GetObjectFile, FileOf(kArg, 11, kArg))                                                                          \
    X(SendObjectFile, FileOf(kArg, 12, kArg))                                                                         \
    /* workstation */                                                                                                 \
    X(OpenWS, Open(121, kArg, kArg))                                                                                  \
    X(WSOpenToView, Open(121, kArg, 0))                                                                               \
    X(WSOpenToEdit, Open(121, kArg, 1))                                                                               \
    X(GetWSProperty, Get(121, kArg))                                                                                  \
    X(WSGetInCon, Get(121, 2))                                                                                        \
    X(WSGetOutCon, Get(121, 3))                                                                                       \
    X(WSGetGroupCon, Get(121, 4))                                                                                     \
    X(WSGetPhoneControllers, Get(121, 5))                                                                             \
    X(WSGetPhoneAbonents, Get(121, 6))                                                                                \
    X(WSGetRadio, Get(121, 7))                                                                                        \
    X(WSGetIndirect, Get(121, 8))                                                                                     \
    X(WSGetSound, Get(121, 10))                                                                                       \
    X(WSGetDef, Get(121, 11))                                                                                         \
    X(WSGetStateArrange, Get(121, 12))                                                                                \
    X(WSGetConPagePaneStat, Get(121, 14))                                                                             \
    X(WSGetConButtonPaneStat, Get(121, 15))                                                                           \
    X(WSGetPhonePagePaneStat, Get(121, 16))                                                                           \
    X(WSGetRadioListenPaneStat, Get(121, 17))                                                                         \
    X(WSGetRadioTXPaneStat, Get(121, 18))                                                                             \
    X(WSGetStateArrangeRadioTX, Get(121, 19))                                                                         \
    X(WSGetStateArrangeRadioListen, Get(121, 20))                                                                     \
    X(WSGetArrangePhoneLines, Get(121, 21))                                                                           \
    X(WSGetStatePhoneLines, Get(121, 22))                                                                             \
    X(WSGetSubWSList, Get(121, 26))                                                                                   \
    X(WSGetSoundMessages, Get(121, 27))                                                                               \
    X(WSGetDefExNew, Get(121, 29))                                                                                    \
    X(WSGetOneSoundMessages, Get(121, 28).Words(kArg, kArg).Refusing(kSoundSelector))                                 \
    X(WSGetInterfase, Stub(121))                                                                                      \
    X(SaveWSProperty, Save(121, kArg, kArg).Bytes().Parts(kWSSaveParts))                                              \
    X(WSSaveConPagePaneStat, Save(121, 14, 1).One<CS_CONPAGEPANESTATE_UTF8>())                                        \
    X(WSSaveConButtonPaneStat, Save(121, 15, 1).One<CONBUTTONPANESTATE>())                                            \
    X(WSSavePhonePagePaneStat, Save(121, 16, 1).One<CS_PHONEPAGEPANESTATE_UTF8>())                                    \
    X(WSSaveRadioListenPaneStat, Save(121, 17, 1).One<RADIOLISTENPANESTATE>())                                        \
    X(WSSaveRadioTXPaneStat, Save(121, 18, 1).One<RADIOTXPANESTATE>())                                                \
    X(WSSaveStateArrange, Save(121, 12, kN).Many<_WS_STATE_ARRANGE_UTF8>())                                           \
    X(WSSaveStateArrangeRadioTX, Save(121, 19, kN).Many<_WS_STATE_ARRANGE_UTF8>())                                    \
    X(WSSaveStateArrangeRadioListen, Save(121, 20, kN).Many<_WS_STATE_ARRANGE_UTF8>())                                \
    X(WSSaveArrangePhoneLines, Save(121, 21, kN).Many<_WS_STATE_ARRANGE_PHONE_CON_UTF8>())                            \
    X(WSSaveAccessiblePhoneControllers, Save(121, 5, kN).Many<uint32_t>())                                            \
    X(WSSaveStatePhoneLines, Save(121, 22, 1).One<_WS_PROPERTY_PHONE_LINES>())                                        \
    X(WSSaveDef, Save(121, 11, 1).One<_WS_DEFEX_UTF8>())                                                              \
    X(WSSaveDefExNew, Save(121, 29, 1).One<_WS_NDEFEX_UTF8>())                                                        \
    X(WSSaveSound2, Save(121, 10, 1).One<_WS_SOUNDVOLUMESSTATE>().Second<_WS_SOUNDMESSAGESSTATE_UTF8>(1)              \
                    .Refusing(kNeedData2))                                                                            \
    X(WSSaveSound, Save(121, 10, 1).Bytes())                                                                          \
    X(WSSaveSoundMessages, Save(121, 27, kArg).Bytes())                                                               \
    X(WSSaveOneSoundMessage, Save(121, 28, 1).Bytes())                                                                \
    X(WSCommiteChanges, Commit(121, 25))                                                                              \
    X(WSGetFileFromType, FileOf(121, 11, 23))                                                                         \
    X(WSSendFileFromType, FileOf(121, 12, 24))                                                                        \
    /* COC */                                                                                                         \
    X(OpenCOC, Open(112, kArg, kArg))                                                                                 \
    X(COCOpenToView, Open(112, kArg, 0))                                                                              \
    X(COCOpenToEdit, Open(112, kArg, 1))                                                                              \
    X(GetCOCProperty, Get(112, kArg).Words(kArg, kArg).Parts(1u << 2 | 1u << 4))                                      \
    X(COCGetProperty, Get(112, 2))                                                                                    \
    X(COCGetLegalCtrlTypes, Get(112, 4).Words(kArg, 0))                                                               \
    X(COCSaveProperty, Coc(0))                                                                                        \
    X(COCSavePropertyAndOptions, Coc(0))                                                                              \
    X(COCSavePropertyAndUnitsOptions, Coc(kCocOptionsPad))                                                            \
    X(COCCommiteChanges, Commit(112, 7))                                                                              \
    /* server */                                                                                                      \
    X(OpenServer, Open(115, kArg, kArg))                                                                              \
    X(ServerOpenToView, Open(115, kArg, 0))                                                                           \
    X(ServerOpenToEdit, Open(115, kArg, 1))                                                                           \
    X(GetServerProperty, Get(115, kArg).Words(kArg, kArg).Parts(1u << 2))                                             \
    X(ServerGetProperty, Get(115, 2))                                                                                 \
    X(ServerSaveProperty, Save(115, 3, 1).One<_CONTROL_PROPERTY_UTF8>())                                              \
    X(ServerCommiteChanges, Commit(115, 6))                                                                           \
    /* controller */                                                                                                  \
    X(CtrlOpenToView, Open(120, kArg, 0).Extra())                                                                     \
    X(CtrlOpenToEdit, Open(120, kArg, 1).Extra())                                                                     \
    X(GetCtrlProperty, Get(120, kArg))                                                                                \
    X(CtrlGetProperty, Get(120, 2))                                                                                   \
    X(CtrlGetTunes, Get(120, 4))                                                                                      \
    X(CtrlGetLegalTypes, Get(120, 6))                                                                                 \
    X(CtrlGetArrayRadioGroup, Get(120, 9))                                                                            \
    X(CtrlGetTelephonya, Get(120, 13))                                                                                \
    X(CtrlGetAbonentsNamesList, Get(120, 15))                                                                         \
    X(CtrlGetAllInAbonentsNamesList, Get(120, 17))                                                                    \
    X(CtrlGetAssingInAbonentsList, Get(120, 18))                                                                      \
    X(CtrlGetEndPoint, Get(120, 23))                                                                                  \
    X(CtrlGetRadioPropertyesEx, Get(120, 25))                                                                         \
    X(SaveCtrlProperty, Save(120, kArg, kArg).Bytes().Leaving(Missing::LeftOut))                                      \
    X(CtrlSendProperty, Save(120, 3, 1).One<_CTRL_PROPERTY_UTF8>())                                                   \
    X(CtrlSendTune, Save(120, 5, 1).One<_CTRL_TUNE_UTF8>())                                                           \
    X(CtrlSendTelephonya, Save(120, 14, 1).One<_CTRL_MFC_R2_UTF8>())                                                  \
    X(CtrlSendEndPoint, Save(120, 24, 1).One<_CTRL_ENDPOINT>())                                                       \
    X(CtrlSendRadioPropertyesEx, Save(120, 26, 1).One<_CTRL_PROPERTYESEX_RADIO>())                                    \
    X(CtrlSendInsertToNewRadioGroup, Save(120, 10, 1).Lead(kMinusOne).Text().Refusing(kRadioPublic | kText240))       \
    X(CtrlSendInsertToRadioGroup, Save(120, 11, 1).Lead(kArg).Text().Refusing(kRadioPublic | kText240))               \
    X(CtrlSendExcludeFromRadioGroup, Save(120, 12, 1).Lead(kMinusOne).Refusing(kRadioPublic))                         \
    X(SaveCtrlList, Save(120, kArg, 1).Lead(kArg).Bytes().Refusing(kNames1).Leaving(Missing::LeftOut))                \
    X(CtrlSendAbonentsNamesList, Save(120, 16, 1).Lead(kArg).Bytes().Refusing(kNames1).Leaving(Missing::LeftOut))     \
    X(CtrlSendOperatorsTelOrNumberList, Save(120, 21, 1).Lead(kArg).Bytes().Refusing(kNames1)                         \
                                        .Leaving(Missing::LeftOut))                                                   \
    X(CtrlSendAssingInAbonentsList, Save(120, 19, kN).Words(kN, kN2).Many<uint32_t>().SecondBytes()                   \
                                    .Refusing(kNames2).Leaving(Missing::LeftOut))                                     \
    X(CtrlCommiteChanges, Commit(120, 22))                                                                            \
    /* digital gateway and its folder */                                                                              \
    X(DGOpenToView, Open(104, kArg, 0))                                                                               \
    X(DGOpenToEdit, Open(104, kArg, 1))                                                                               \
    X(FolderDGOpenToView, Open(103, 0, 0))                                                                            \
    X(FolderDGOpenToEdit, Open(103, 0, 1))                                                                            \
    X(GetDGProperty, Get(104, kArg))                                                                                  \
    X(DGGetTCPProperty, Get(104, 2))                                                                                  \
    X(DGGetTCPRemoteSystems, Get(104, 3))                                                                             \
    X(DGGetTCPRemoteSystemsRef, Get(104, 4))                                                                          \
    X(DGGetTCPLocalInterfaces, Get(104, 7))                                                                           \
    X(DGGetQSIGProperty, Get(104, 8))                                                                                 \
    X(DGGetQSIGAbonentsNumbers, Get(104, 9))                                                                          \
    X(DGGetQSIGConfig, Get(104, 11))                                                                                  \
    X(DGGetSIPProperty, Get(104, 15))                                                                                 \
    X(DGGetIAX2Property, Get(104, 16))                                                                                \
    X(DGGetConfig, Get(104, 17))                                                                                      \
    X(DGGetNumPlan, Get(104, 19))                                                                                     \
    X(DGSendProperty, Save(104, kArg, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                                \
    X(DGSendTCPProperty, Save(104, 2, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                                \
    X(DGSendQSIGProperty, Save(104, 8, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                               \
    X(DGSendSIPProperty, Save(104, 15, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                               \
    X(DGSendIAX2Property, Save(104, 16, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                              \
    X(SaveDGProperty, Save(104, kArg, kArg).Bytes().Leaving(Missing::LeftOut))                                        \
    X(DGSendQSIGConfig, Save(104, 10, 1).One<_DG_PROPERTY_UTF8>().Mid().Refusing(kNeedData))                          \
    X(DGSendConfig, Save(104, 18, 1).One<_DG_PROPERTY_UTF8>().Mid().Refusing(kNeedData | kNeedData2))                 \
    X(DGSendNumPlan, Save(104, 20, 1).One<_DG_PROPERTY_UTF8>().Mid().Refusing(kNeedData | kNeedData2))                \
    X(DGCommiteChanges, Commit(104, 14))                                                                              \
    /* directory folder */                                                                                            \
    X(FolderDirectoryOpenToView, Open(99, 0, 0))                                                                      \
    X(FolderDirectoryOpenToEdit, Open(99, 0, 1))                                                                      \
    X(FDirGetAllDirectory, Get(99, 2))                                                                                \
    /* phone library */                                                                                               \
    X(PhoneLibOpenToView, Open(118, kArg, 0))                                                                         \
    X(PhoneLibOpenToEdit, Open(118, kArg, 1))                                                                         \
    X(PhoneLibGetListPhones, Get(118, 4))                                                                             \
    X(PhoneLibGetListPhonesStations, Get(118, 5))                                                                     \
    X(PhoneLibSendProperty, Save(118, 3, 0).Lead(kTextLen).Text())                                                    \
    X(PhoneLibSendData, Save(118, kArg, kArg).Words(kArg, kArg).Bytes())                                              \
    X(PhoneLibAddOnePhone, Save(118, 6, 0).One<_DIR_PHONE_ABONENT_UTF8>().Refusing(kNeedData))                        \
    X(PhoneLibChangeOnePhone, Save(118, 7, 0).One<_DIR_PHONE_ABONENT_UTF8>().Refusing(kNeedData))                     \
    X(PhoneLibDeleteOnePhone, Save(118, 8, kArg))                                                                     \
    X(PhoneLibDeletePhones, Save(118, 9, kN).Many<_DIR_PHONE_ABONENT_UTF8>())                                         \
    X(PhoneLibCommiteChanges, Commit(118, 12))                                                                        \
    /* group folder */                                                                                                \
    X(FolderGroupOpenToView, Open(108, 0, 0))                                                                         \
    X(FolderGroupOpenToEdit, Open(108, 0, 1))                                                                         \
    X(FolderGroupGetAll, Get(108, 2).Param())                                                                         \
    X(FolderGroupSendAll, Save(108, 2, kN).Words(kN, kN2).Many<_GROUP_EXW_UTF8>().Second<_GROUP_MEMBER_EXW_UTF8>()    \
                          .Param().Leaving(Missing::LeftOutWithFirst))                                                \
    X(FolderGroupCommiteChanges, Commit(108, 6))                                                                      \
    /* group */                                                                                                       \
    X(GroupAbonentOpenToView, Open(122, kArg, 0))                                                                     \
    X(GroupAbonentOpenToEdit, Open(122, kArg, 1))                                                                     \
    X(GetFromGroup, Get(122, kArg))                                                                                   \
    X(GroupAbonentGetListMember, Get(122, 3))                                                                         \
    X(GroupAbonentGetArrInCon, Get(122, 4))                                                                           \
    X(GroupAbonentGetArrOutCon, Get(122, 5))                                                                          \
    X(GroupAbonentGetArrInDirect, Get(122, 6))                                                                        \
    X(GroupAbonentSendProperty, Save(122, 2, 0).Lead(kTextLen).Text().Refusing(kText240))                             \
    X(GroupAbonentSendData, Save(122, kArg, kArg).Words(kArg, kArg).Bytes().Leaving(Missing::LeftOut))                \
    X(GroupAbonentSendArrMember, Save(122, 3, kN).Many<_GROUP_ITEM_CON_UTF8>())                                       \
    X(GroupAbonentCommiteChanges, Commit(122, 9))

enum class Op : uint16_t {
#define MIREL_X(name, row) name,
    MIREL_FAMILY_REQUESTS(MIREL_X)
#undef MIREL_X
    Count
};

// The rows, in Op order.
inline constexpr RequestRow kRequestRows[static_cast<size_t>(Op::Count)] = {
#define MIREL_X(name, row) (rows::row).Named(#name).r,
    MIREL_FAMILY_REQUESTS(MIREL_X)
#undef MIREL_X
};

constexpr const RequestRow& RowOf(Op op) { return kRequestRows[static_cast<size_t>(op)]; }

}  // namespace families
}  // namespace mirel
