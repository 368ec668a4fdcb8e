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
#include "objecttypes.h"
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
    X(OpenWS, Open(OBJ_WS, kArg, kArg))                                                                               \
    X(WSOpenToView, Open(OBJ_WS, kArg, 0))                                                                            \
    X(WSOpenToEdit, Open(OBJ_WS, kArg, 1))                                                                            \
    X(GetWSProperty, Get(OBJ_WS, kArg))                                                                               \
    X(WSGetInCon, Get(OBJ_WS, 2))                                                                                     \
    X(WSGetOutCon, Get(OBJ_WS, 3))                                                                                    \
    X(WSGetGroupCon, Get(OBJ_WS, 4))                                                                                  \
    X(WSGetPhoneControllers, Get(OBJ_WS, 5))                                                                          \
    X(WSGetPhoneAbonents, Get(OBJ_WS, 6))                                                                             \
    X(WSGetRadio, Get(OBJ_WS, 7))                                                                                     \
    X(WSGetIndirect, Get(OBJ_WS, 8))                                                                                  \
    X(WSGetSound, Get(OBJ_WS, 10))                                                                                    \
    X(WSGetDef, Get(OBJ_WS, 11))                                                                                      \
    X(WSGetStateArrange, Get(OBJ_WS, 12))                                                                             \
    X(WSGetConPagePaneStat, Get(OBJ_WS, 14))                                                                          \
    X(WSGetConButtonPaneStat, Get(OBJ_WS, 15))                                                                        \
    X(WSGetPhonePagePaneStat, Get(OBJ_WS, 16))                                                                        \
    X(WSGetRadioListenPaneStat, Get(OBJ_WS, 17))                                                                      \
    X(WSGetRadioTXPaneStat, Get(OBJ_WS, 18))                                                                          \
    X(WSGetStateArrangeRadioTX, Get(OBJ_WS, 19))                                                                      \
    X(WSGetStateArrangeRadioListen, Get(OBJ_WS, 20))                                                                  \
    X(WSGetArrangePhoneLines, Get(OBJ_WS, 21))                                                                        \
    X(WSGetStatePhoneLines, Get(OBJ_WS, 22))                                                                          \
    X(WSGetSubWSList, Get(OBJ_WS, 26))                                                                                \
    X(WSGetSoundMessages, Get(OBJ_WS, 27))                                                                            \
    X(WSGetDefExNew, Get(OBJ_WS, 29))                                                                                 \
    X(WSGetOneSoundMessages, Get(OBJ_WS, 28).Words(kArg, kArg).Refusing(kSoundSelector))                              \
    X(WSGetInterfase, Stub(OBJ_WS))                                                                                   \
    X(SaveWSProperty, Save(OBJ_WS, kArg, kArg).Bytes().Parts(kWSSaveParts))                                           \
    X(WSSaveConPagePaneStat, Save(OBJ_WS, 14, 1).One<CS_CONPAGEPANESTATE_UTF8>())                                     \
    X(WSSaveConButtonPaneStat, Save(OBJ_WS, 15, 1).One<CONBUTTONPANESTATE>())                                         \
    X(WSSavePhonePagePaneStat, Save(OBJ_WS, 16, 1).One<CS_PHONEPAGEPANESTATE_UTF8>())                                 \
    X(WSSaveRadioListenPaneStat, Save(OBJ_WS, 17, 1).One<RADIOLISTENPANESTATE>())                                     \
    X(WSSaveRadioTXPaneStat, Save(OBJ_WS, 18, 1).One<RADIOTXPANESTATE>())                                             \
    X(WSSaveStateArrange, Save(OBJ_WS, 12, kN).Many<_WS_STATE_ARRANGE_UTF8>())                                        \
    X(WSSaveStateArrangeRadioTX, Save(OBJ_WS, 19, kN).Many<_WS_STATE_ARRANGE_UTF8>())                                 \
    X(WSSaveStateArrangeRadioListen, Save(OBJ_WS, 20, kN).Many<_WS_STATE_ARRANGE_UTF8>())                             \
    X(WSSaveArrangePhoneLines, Save(OBJ_WS, 21, kN).Many<_WS_STATE_ARRANGE_PHONE_CON_UTF8>())                         \
    X(WSSaveAccessiblePhoneControllers, Save(OBJ_WS, 5, kN).Many<uint32_t>())                                         \
    X(WSSaveStatePhoneLines, Save(OBJ_WS, 22, 1).One<_WS_PROPERTY_PHONE_LINES>())                                     \
    X(WSSaveDef, Save(OBJ_WS, 11, 1).One<_WS_DEFEX_UTF8>())                                                           \
    X(WSSaveDefExNew, Save(OBJ_WS, 29, 1).One<_WS_NDEFEX_UTF8>())                                                     \
    X(WSSaveSound2, Save(OBJ_WS, 10, 1).One<_WS_SOUNDVOLUMESSTATE>().Second<_WS_SOUNDMESSAGESSTATE_UTF8>(1)           \
                    .Refusing(kNeedData2))                                                                            \
    X(WSSaveSound, Save(OBJ_WS, 10, 1).Bytes())                                                                       \
    X(WSSaveSoundMessages, Save(OBJ_WS, 27, kArg).Bytes())                                                            \
    X(WSSaveOneSoundMessage, Save(OBJ_WS, 28, 1).Bytes())                                                             \
    X(WSCommiteChanges, Commit(OBJ_WS, 25))                                                                           \
    X(WSGetFileFromType, FileOf(OBJ_WS, 11, 23))                                                                      \
    X(WSSendFileFromType, FileOf(OBJ_WS, 12, 24))                                                                     \
    /* COC */                                                                                                         \
    X(OpenCOC, Open(OBJ_COC, kArg, kArg))                                                                             \
    X(COCOpenToView, Open(OBJ_COC, kArg, 0))                                                                          \
    X(COCOpenToEdit, Open(OBJ_COC, kArg, 1))                                                                          \
    X(GetCOCProperty, Get(OBJ_COC, kArg).Words(kArg, kArg).Parts(1u << 2 | 1u << 4))                                  \
    X(COCGetProperty, Get(OBJ_COC, 2))                                                                                \
    X(COCGetLegalCtrlTypes, Get(OBJ_COC, 4).Words(kArg, 0))                                                           \
    X(COCSaveProperty, Coc(0))                                                                                        \
    X(COCSavePropertyAndOptions, Coc(0))                                                                              \
    X(COCSavePropertyAndUnitsOptions, Coc(kCocOptionsPad))                                                            \
    X(COCCommiteChanges, Commit(OBJ_COC, 7))                                                                          \
    /* server */                                                                                                      \
    X(OpenServer, Open(OBJ_CONTROL, kArg, kArg))                                                                      \
    X(ServerOpenToView, Open(OBJ_CONTROL, kArg, 0))                                                                   \
    X(ServerOpenToEdit, Open(OBJ_CONTROL, kArg, 1))                                                                   \
    X(GetServerProperty, Get(OBJ_CONTROL, kArg).Words(kArg, kArg).Parts(1u << 2))                                     \
    X(ServerGetProperty, Get(OBJ_CONTROL, 2))                                                                         \
    X(ServerSaveProperty, Save(OBJ_CONTROL, 3, 1).One<_CONTROL_PROPERTY_UTF8>())                                      \
    X(ServerCommiteChanges, Commit(OBJ_CONTROL, 6))                                                                   \
    /* controller */                                                                                                  \
    X(CtrlOpenToView, Open(OBJ_CONTROLLER, kArg, 0).Extra())                                                          \
    X(CtrlOpenToEdit, Open(OBJ_CONTROLLER, kArg, 1).Extra())                                                          \
    X(GetCtrlProperty, Get(OBJ_CONTROLLER, kArg))                                                                     \
    X(CtrlGetProperty, Get(OBJ_CONTROLLER, 2))                                                                        \
    X(CtrlGetTunes, Get(OBJ_CONTROLLER, 4))                                                                           \
    X(CtrlGetLegalTypes, Get(OBJ_CONTROLLER, 6))                                                                      \
    X(CtrlGetArrayRadioGroup, Get(OBJ_CONTROLLER, 9))                                                                 \
    X(CtrlGetTelephonya, Get(OBJ_CONTROLLER, 13))                                                                     \
    X(CtrlGetAbonentsNamesList, Get(OBJ_CONTROLLER, 15))                                                              \
    X(CtrlGetAllInAbonentsNamesList, Get(OBJ_CONTROLLER, 17))                                                         \
    X(CtrlGetAssingInAbonentsList, Get(OBJ_CONTROLLER, 18))                                                           \
    X(CtrlGetEndPoint, Get(OBJ_CONTROLLER, 23))                                                                       \
    X(CtrlGetRadioPropertyesEx, Get(OBJ_CONTROLLER, 25))                                                              \
    X(SaveCtrlProperty, Save(OBJ_CONTROLLER, kArg, kArg).Bytes().Leaving(Missing::LeftOut))                           \
    X(CtrlSendProperty, Save(OBJ_CONTROLLER, 3, 1).One<_CTRL_PROPERTY_UTF8>())                                        \
    X(CtrlSendTune, Save(OBJ_CONTROLLER, 5, 1).One<_CTRL_TUNE_UTF8>())                                                \
    X(CtrlSendTelephonya, Save(OBJ_CONTROLLER, 14, 1).One<_CTRL_MFC_R2_UTF8>())                                       \
    X(CtrlSendEndPoint, Save(OBJ_CONTROLLER, 24, 1).One<_CTRL_ENDPOINT>())                                            \
    X(CtrlSendRadioPropertyesEx, Save(OBJ_CONTROLLER, 26, 1).One<_CTRL_PROPERTYESEX_RADIO>())                         \
    X(CtrlSendInsertToNewRadioGroup, Save(OBJ_CONTROLLER, 10, 1).Lead(kMinusOne).Text()                               \
                                     .Refusing(kRadioPublic | kText240))                                              \
    X(CtrlSendInsertToRadioGroup, Save(OBJ_CONTROLLER, 11, 1).Lead(kArg).Text().Refusing(kRadioPublic | kText240))    \
    X(CtrlSendExcludeFromRadioGroup, Save(OBJ_CONTROLLER, 12, 1).Lead(kMinusOne).Refusing(kRadioPublic))              \
    X(SaveCtrlList, Save(OBJ_CONTROLLER, kArg, 1).Lead(kArg).Bytes().Refusing(kNames1).Leaving(Missing::LeftOut))     \
    X(CtrlSendAbonentsNamesList, Save(OBJ_CONTROLLER, 16, 1).Lead(kArg).Bytes().Refusing(kNames1)                     \
                                 .Leaving(Missing::LeftOut))                                                          \
    X(CtrlSendOperatorsTelOrNumberList, Save(OBJ_CONTROLLER, 21, 1).Lead(kArg).Bytes().Refusing(kNames1)              \
                                        .Leaving(Missing::LeftOut))                                                   \
    X(CtrlSendAssingInAbonentsList, Save(OBJ_CONTROLLER, 19, kN).Words(kN, kN2).Many<uint32_t>().SecondBytes()        \
                                    .Refusing(kNames2).Leaving(Missing::LeftOut))                                     \
    X(CtrlCommiteChanges, Commit(OBJ_CONTROLLER, 22))                                                                 \
    /* digital gateway and its folder */                                                                              \
    X(DGOpenToView, Open(OBJ_DIGITAL_GATEWAY, kArg, 0))                                                               \
    X(DGOpenToEdit, Open(OBJ_DIGITAL_GATEWAY, kArg, 1))                                                               \
    X(FolderDGOpenToView, Open(OBJ_DIGITAL_GATEWAY_FOLDER, 0, 0))                                                     \
    X(FolderDGOpenToEdit, Open(OBJ_DIGITAL_GATEWAY_FOLDER, 0, 1))                                                     \
    X(GetDGProperty, Get(OBJ_DIGITAL_GATEWAY, kArg))                                                                  \
    X(DGGetTCPProperty, Get(OBJ_DIGITAL_GATEWAY, 2))                                                                  \
    X(DGGetTCPRemoteSystems, Get(OBJ_DIGITAL_GATEWAY, 3))                                                             \
    X(DGGetTCPRemoteSystemsRef, Get(OBJ_DIGITAL_GATEWAY, 4))                                                          \
    X(DGGetTCPLocalInterfaces, Get(OBJ_DIGITAL_GATEWAY, 7))                                                           \
    X(DGGetQSIGProperty, Get(OBJ_DIGITAL_GATEWAY, 8))                                                                 \
    X(DGGetQSIGAbonentsNumbers, Get(OBJ_DIGITAL_GATEWAY, 9))                                                          \
    X(DGGetQSIGConfig, Get(OBJ_DIGITAL_GATEWAY, 11))                                                                  \
    X(DGGetSIPProperty, Get(OBJ_DIGITAL_GATEWAY, 15))                                                                 \
    X(DGGetIAX2Property, Get(OBJ_DIGITAL_GATEWAY, 16))                                                                \
    X(DGGetConfig, Get(OBJ_DIGITAL_GATEWAY, 17))                                                                      \
    X(DGGetNumPlan, Get(OBJ_DIGITAL_GATEWAY, 19))                                                                     \
    X(DGSendProperty, Save(OBJ_DIGITAL_GATEWAY, kArg, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                \
    X(DGSendTCPProperty, Save(OBJ_DIGITAL_GATEWAY, 2, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))                \
    X(DGSendQSIGProperty, Save(OBJ_DIGITAL_GATEWAY, 8, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))               \
    X(DGSendSIPProperty, Save(OBJ_DIGITAL_GATEWAY, 15, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))               \
    X(DGSendIAX2Property, Save(OBJ_DIGITAL_GATEWAY, 16, 0).One<_DG_PROPERTY_UTF8>().Refusing(kNeedData))              \
    X(SaveDGProperty, Save(OBJ_DIGITAL_GATEWAY, kArg, kArg).Bytes().Leaving(Missing::LeftOut))                        \
    X(DGSendQSIGConfig, Save(OBJ_DIGITAL_GATEWAY, 10, 1).One<_DG_PROPERTY_UTF8>().Mid().Refusing(kNeedData))          \
    X(DGSendConfig, Save(OBJ_DIGITAL_GATEWAY, 18, 1).One<_DG_PROPERTY_UTF8>().Mid().Refusing(kNeedData | kNeedData2)) \
    X(DGSendNumPlan, Save(OBJ_DIGITAL_GATEWAY, 20, 1).One<_DG_PROPERTY_UTF8>().Mid()                                  \
                     .Refusing(kNeedData | kNeedData2))                                                               \
    X(DGCommiteChanges, Commit(OBJ_DIGITAL_GATEWAY, 14))                                                              \
    /* directory folder */                                                                                            \
    X(FolderDirectoryOpenToView, Open(OBJ_DIRECTORY_FOLDER, 0, 0))                                                    \
    X(FolderDirectoryOpenToEdit, Open(OBJ_DIRECTORY_FOLDER, 0, 1))                                                    \
    X(FDirGetAllDirectory, Get(OBJ_DIRECTORY_FOLDER, 2))                                                              \
    /* phone library */                                                                                               \
    X(PhoneLibOpenToView, Open(OBJ_DIRECTORY, kArg, 0))                                                               \
    X(PhoneLibOpenToEdit, Open(OBJ_DIRECTORY, kArg, 1))                                                               \
    X(PhoneLibGetListPhones, Get(OBJ_DIRECTORY, 4))                                                                   \
    X(PhoneLibGetListPhonesStations, Get(OBJ_DIRECTORY, 5))                                                           \
    X(PhoneLibSendProperty, Save(OBJ_DIRECTORY, 3, 0).Lead(kTextLen).Text())                                          \
    X(PhoneLibSendData, Save(OBJ_DIRECTORY, kArg, kArg).Words(kArg, kArg).Bytes())                                    \
    X(PhoneLibAddOnePhone, Save(OBJ_DIRECTORY, 6, 0).One<_DIR_PHONE_ABONENT_UTF8>().Refusing(kNeedData))              \
    X(PhoneLibChangeOnePhone, Save(OBJ_DIRECTORY, 7, 0).One<_DIR_PHONE_ABONENT_UTF8>().Refusing(kNeedData))           \
    X(PhoneLibDeleteOnePhone, Save(OBJ_DIRECTORY, 8, kArg))                                                           \
    X(PhoneLibDeletePhones, Save(OBJ_DIRECTORY, 9, kN).Many<_DIR_PHONE_ABONENT_UTF8>())                               \
    X(PhoneLibCommiteChanges, Commit(OBJ_DIRECTORY, 12))                                                              \
    /* group folder */                                                                                                \
    X(FolderGroupOpenToView, Open(OBJ_GROUP_FOLDER, 0, 0))                                                            \
    X(FolderGroupOpenToEdit, Open(OBJ_GROUP_FOLDER, 0, 1))                                                            \
    X(FolderGroupGetAll, Get(OBJ_GROUP_FOLDER, 2).Param())                                                            \
    X(FolderGroupSendAll, Save(OBJ_GROUP_FOLDER, 2, kN).Words(kN, kN2).Many<_GROUP_EXW_UTF8>()                        \
                          .Second<_GROUP_MEMBER_EXW_UTF8>()                                                           \
                          .Param().Leaving(Missing::LeftOutWithFirst))                                                \
    X(FolderGroupCommiteChanges, Commit(OBJ_GROUP_FOLDER, 6))                                                         \
    /* group */                                                                                                       \
    X(GroupAbonentOpenToView, Open(OBJ_GROUP, kArg, 0))                                                               \
    X(GroupAbonentOpenToEdit, Open(OBJ_GROUP, kArg, 1))                                                               \
    X(GetFromGroup, Get(OBJ_GROUP, kArg))                                                                             \
    X(GroupAbonentGetListMember, Get(OBJ_GROUP, 3))                                                                   \
    X(GroupAbonentGetArrInCon, Get(OBJ_GROUP, 4))                                                                     \
    X(GroupAbonentGetArrOutCon, Get(OBJ_GROUP, 5))                                                                    \
    X(GroupAbonentGetArrInDirect, Get(OBJ_GROUP, 6))                                                                  \
    X(GroupAbonentSendProperty, Save(OBJ_GROUP, 2, 0).Lead(kTextLen).Text().Refusing(kText240))                       \
    X(GroupAbonentSendData, Save(OBJ_GROUP, kArg, kArg).Words(kArg, kArg).Bytes().Leaving(Missing::LeftOut))          \
    X(GroupAbonentSendArrMember, Save(OBJ_GROUP, 3, kN).Many<_GROUP_ITEM_CON_UTF8>())                                 \
    X(GroupAbonentCommiteChanges, Commit(OBJ_GROUP, 9))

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
