// CPSClient: the requests. Every one is a header with the caller's request id
// in its param, most of them followed by the unit block; nothing is sent and
// false is returned unless the client is connected.
#include "psclient.h"

#include <cstring>

namespace {

// These values travel to the server as command numbers under group 1, so an existing entry cannot
// be renumbered without changing what goes on the wire. The numbering has gaps, which is why each
// value is written out instead of left to the compiler.
enum UnitCommand : unsigned {
    kCmdDevicesState = 0,
    kCmdGetProperty = 1,
    kCmdOpenSelectConfig = 2,
    kCmdSetState = 5,
    kCmdSetProperty = 6,
    kCmdUpload = 7,
    kCmdFirmwareInfo = 9,
    kCmdOpenConfig = 10,
    kCmdListen = 11,
    kCmdRadioTest = 12,
    kCmdRadioTestPresent = 13,
    kCmdLoadSubWS = 14,
    kCmdOnOffList = 15,
    kCmdConnectionList = 17,
};
constexpr unsigned kUnitGroup = 1;

// The fixed identifier of GetUlmarkConfigTree.
const char kUlmarkConfigGuid[] = "{6c6d7255-6b72-4f43-8e66-695472656501}";
constexpr uint32_t kUlmarkProject = 1;
constexpr uint32_t kUlmarkSet = 3;

// Starts from an all-zero block, so the name-space words and retCode are 0 until the send path
// fills the words in. The parameters follow the record's own field order, with dataLength before
// value3. All of them are uint32_t, so two swapped arguments still compile and simply land in the
// wrong field.
_CurUnitRequest Block(uint32_t type, uint32_t number, uint32_t value1 = 0, uint32_t value2 = 0,
                      uint32_t dataLength = 0, uint32_t value3 = 0)
{
    _CurUnitRequest b{};
    b.unitType = type;
    b.unitNumber = number;
    b.value1 = value1;
    b.value2 = value2;
    b.dataLength = dataLength;
    b.value3 = value3;
    return b;
}

// The two halves of a unit identifier: type in bits 0-3, number in 4-15.
uint32_t IdType(uint32_t identificator) { return identificator & 0xF; }
// Shifting drops the type bits and the mask keeps the next twelve: 0x123 gives type 3 and number
// 0x12, that is 18. Bits 16 and up are ignored.
uint32_t IdNumber(uint32_t identificator) { return (identificator >> 4) & 0xFFF; }

}  // namespace

// The path for requests without a unit block. The payload, if there is one, is passed to the
// builder as a single part and the finished message goes to SendCommand. The && means a message
// that could not be built is not sent.
bool CPSClient::SendBare(unsigned group, unsigned command, unsigned long requestId, const void* payload,
                         uint64_t payloadSize)
{
    const void* parts[] = {payload};
    const uint64_t sizes[] = {payloadSize};
    CMIRELBuffer message;
    // With payloadSize 0 the part count is 0 as well, so the null payload pointer in parts is not
    // offered as a part.
    return m_core.BuildMessage(group, command, parts, sizes, payloadSize ? 1 : 0, requestId, message) &&
           SendCommand(reinterpret_cast<char*>(message.data()), static_cast<int>(message.size()));
}

// The common path of the unit requests except the upload. The block comes by value, so stamping it
// here leaves the caller's copy alone. The message body is the 44-byte block followed by dataSize
// bytes of data. The block's dataLength is not set or checked here: a caller that wants it filled
// passes it to Block.
bool CPSClient::SendUnit(unsigned command, _CurUnitRequest block, unsigned long requestId, const void* data,
                         uint64_t dataSize)
{
    // A size without data is refused before anything is built. Data with size 0 is accepted and
    // leaves just the block in the message.
    if (dataSize && !data)
        return false;
    // The name-space words are filled in at send time, so the callers of Block never have to
    // supply them.
    NameSpaceWords(block.nameSpaceWord0, block.nameSpaceWord1);
    block.retCode = 0;
    // Sizes in 64 bits: the builder refuses a length the header cannot hold.
    const void* parts[] = {&block, data};
    const uint64_t sizes[] = {sizeof block, dataSize};
    CMIRELBuffer message;
    // The part count decides whether data is included: one part is the block alone, two parts are
    // the block and then the data.
    return m_core.BuildMessage(kUnitGroup, command, parts, sizes, dataSize ? 2 : 1, requestId, message) &&
           SendCommand(reinterpret_cast<char*>(message.data()), static_cast<int>(message.size()));
}

// --- without a unit block ----------------------------------------------------

bool CPSClient::GetListConfigSet(unsigned long requestId) { return SendBare(0, 0, requestId); }
bool CPSClient::RequestNameSpace(unsigned long requestId) { return SendBare(0, 1, requestId); }
bool CPSClient::SetPTCEditMode(unsigned long requestId) { return SendBare(0, 2, requestId); }
bool CPSClient::SetPTCViewMode(unsigned long requestId) { return SendBare(0, 3, requestId); }

bool CPSClient::SetConfigAsCurrent(_GUID guid, unsigned long requestId)
{
    // The GUID is sent as its raw bytes. guid is a by-value parameter, so its address stays good
    // until SendBare returns.
    return SendBare(0, 4, requestId, &guid, sizeof guid);
}

bool CPSClient::SendOpenConfig(unsigned command, _NavigIdGUID* id)
{
    if (!id)
        return false;
    _NavigIdGUID record = SelectConfig(id);
    record.result = 0;
    return SendBare(kUnitGroup, command, 0, &record, sizeof record);
}

bool CPSClient::RequestOpenSelectConfig(_NavigIdGUID* id) { return SendOpenConfig(kCmdOpenSelectConfig, id); }
bool CPSClient::RequestOpenConfig(_NavigIdGUID* id) { return SendOpenConfig(kCmdOpenConfig, id); }

bool CPSClient::GetUlmarkConfigTree()
{
    // Value-initialised, so the fields not set below go out as zero. Because the request runs
    // through SendOpenConfig, this call also replaces the remembered selection.
    _NavigIdGUID id{};
    id.projectId = kUlmarkProject;
    id.setId = kUlmarkSet;
    id.guid = Str2Uuid(kUlmarkConfigGuid);
    return RequestOpenConfig(&id);
}

// --- unit requests -----------------------------------------------------------

bool CPSClient::RequestDevicesState(unsigned long requestId)
{
    return SendUnit(kCmdDevicesState, Block(0, 0), requestId);
}

// In property requests value2 carries the part. For a controller value1 carries its base, whereas
// the state and listen requests put the base in value2.
bool CPSClient::GetUnitProperty(uint32_t type, uint32_t number, uint32_t value1, uint32_t part,
                                unsigned long requestId)
{
    return SendUnit(kCmdGetProperty, Block(type, number, value1, part), requestId);
}

// The switch state travels in value1 as 1 or 0. The controller callers pass their base as extra,
// which lands in value2; the other callers in this file pass 0.
bool CPSClient::SetUnitStateOn(uint32_t type, uint32_t number, bool on, uint32_t extra, unsigned long requestId)
{
    return SendUnit(kCmdSetState, Block(type, number, on ? 1 : 0, extra), requestId);
}

bool CPSClient::SetUnitProperty(uint32_t type, uint32_t number, uint32_t value1, uint32_t part, const char* data,
                                uint32_t size, unsigned long requestId)
{
    // An empty property is refused here, since SendUnit would otherwise accept size 0 and send a
    // set request with no value behind it.
    if (!data || size == 0)
        return false;
    // The size is given twice: once for the block's dataLength and once as the length of the data
    // part. A 40-byte tune record therefore gives dataLength 40 and 84 bytes after the header.
    return SendUnit(kCmdSetProperty, Block(type, number, value1, part, size), requestId, data, size);
}

bool CPSClient::CtrlUpload(uint32_t base, uint32_t number, uint32_t type, const char* path, bool flag,
                           unsigned long requestId)
{
    // The only request not sent through SendCommand: the session streams the
    // file behind it.
    _CurUnitRequest block = Block(type, number, base, flag ? 1 : 0);
    // This path bypasses SendUnit, so it has to fill in the name-space words itself. retCode is
    // already 0 from Block.
    NameSpaceWords(block.nameSpaceWord0, block.nameSpaceWord1);
    const void* parts[] = {&block};
    const uint64_t sizes[] = {sizeof block};
    CMIRELBuffer message;
    // The message built here covers the 44-byte block only, and dataLength stays 0.
    // SendFirmwareFile checks the path, and the file's size is added to the header's length
    // further down, in a copy of this message.
    return m_core.BuildMessage(kUnitGroup, kCmdUpload, parts, sizes, 1, requestId, message) &&
           SendFirmwareFile(reinterpret_cast<char*>(message.data()), static_cast<int>(message.size()), path);
}

// Here value1 comes before number, unlike in the other unit requests. All are uint32_t, so a
// caller using the usual order would compile and ask about the wrong unit.
bool CPSClient::GetUnitFirmwareInfo(uint32_t type, uint32_t value1, uint32_t number, uint32_t value2,
                                    unsigned long requestId)
{
    return SendUnit(kCmdFirmwareInfo, Block(type, number, value1, value2), requestId);
}

bool CPSClient::ListenUnitOn(uint32_t type, uint32_t number, bool on, uint32_t extra, unsigned long requestId)
{
    return SendUnit(kCmdListen, Block(type, number, on ? 1 : 0, extra), requestId);
}

bool CPSClient::MakeTestController(uint32_t base, uint32_t number, uint32_t type, bool flag0, bool flag1,
                                   int testArg1, int testArg2, unsigned long requestId)
{
    if (!IsControllerType(type))
        return false;
    // flag0 is bit 0 and flag1 is bit 1, so both together give 3 and flag1 alone gives 2.
    const uint32_t flags = (flag0 ? 1u : 0u) + (flag1 ? 2u : 0u);
    // No data follows this block: its dataLength and value3 fields carry the two test arguments.
    // The casts keep the bit pattern, so -1 travels as 0xFFFFFFFF.
    return SendUnit(kCmdRadioTest,
                    Block(type, number, flags, base, static_cast<uint32_t>(testArg1), static_cast<uint32_t>(testArg2)),
                    requestId);
}

bool CPSClient::GetRadioTestPresent(uint32_t base, uint32_t number, uint32_t type)
{
    // Narrower than the IsControllerType check used elsewhere: just the two radio types pass, and
    // any other type returns false with nothing sent.
    if (type != kUnitRadioPublic && type != kUnitRadioIndividual)
        return false;
    return SendUnit(kCmdRadioTestPresent, Block(type, number, 0, base), 0);
}

bool CPSClient::LoadSubWS(uint32_t wsNumber, const _ConfigNameMS_UTF8* name, unsigned long requestId)
{
    if (!name)
        return false;
    // The whole 226-byte name block is sent whatever the length of the name, because a name that
    // fills it has no NUL to measure by. The block's dataLength stays 0.
    return SendUnit(kCmdLoadSubWS, Block(kUnitWorkstation, wsNumber), requestId, name, sizeof *name);
}

bool CPSClient::SetOnOffByList(const _DEVICE_STATE_ONOFF* records, uint32_t count, unsigned long requestId)
{
    // An empty or null list is not an error: the request still goes out, with count 0 and no
    // records. A count given with null records is dropped, so the block never announces records
    // that do not follow.
    if (!records || count == 0)
        return SendUnit(kCmdOnOffList, Block(0, 0), requestId);
    // count × 12 in 64 bits: SendUnit refuses what the header cannot hold.
    return SendUnit(kCmdOnOffList, Block(0, 0, count), requestId, records,
                    uint64_t(count) * sizeof(_DEVICE_STATE_ONOFF));
}

bool CPSClient::GetConnectionList(uint32_t identificator, uint32_t value1, unsigned long requestId)
{
    // The packed identifier is split before sending, because the block holds type and number in
    // separate fields.
    return SendUnit(kCmdConnectionList, Block(IdType(identificator), IdNumber(identificator), value1), requestId);
}

// --- families --------------------------------------------------------------

#define PULT_UNIT_DEFINITIONS(Name, type, part)                                                                \
    bool CPSClient::SetStateOn##Name(uint32_t number, bool on, unsigned long requestId)                        \
    {                                                                                                          \
        return SetUnitStateOn(type, number, on, 0, requestId);                                                 \
    }                                                                                                          \
    bool CPSClient::GetProperty##Name(uint32_t number) { return GetUnitProperty(type, number, 0, part, 0); }
// Expands to a state setter and a property getter for each entry of the list. The getters use
// request id 0, so their requests cannot be told apart by id.
PULT_UNITS(PULT_UNIT_DEFINITIONS)
#undef PULT_UNIT_DEFINITIONS

#define PULT_CONTROLLER_DEFINITIONS(Kind, type, part)                                                          \
    bool CPSClient::SetStateOnController##Kind(uint32_t base, uint32_t number, bool on, unsigned long requestId) \
    {                                                                                                          \
        return SetUnitStateOn(type, number, on, base, requestId);                                              \
    }                                                                                                          \
    bool CPSClient::GetPropertyController##Kind(uint32_t base, uint32_t number)                                \
    {                                                                                                          \
        return GetUnitProperty(type, number, base, part, 0);                                                   \
    }                                                                                                          \
    bool CPSClient::GetTuneController##Kind(uint32_t base, uint32_t number)                                    \
    {                                                                                                          \
        return GetTuneController(base, number, type, 0);                                                       \
    }                                                                                                          \
    bool CPSClient::SetTuneController##Kind(uint32_t base, uint32_t number, _TuneController* tune)             \
    {                                                                                                          \
        return SetTuneController(base, number, type, tune, 0);                                                 \
    }                                                                                                          \
    bool CPSClient::SetListenOnController##Kind(uint32_t base, uint32_t number, bool on, unsigned long requestId) \
    {                                                                                                          \
        return ListenUnitOn(type, number, on, base, requestId);                                                \
    }
PULT_CONTROLLER_KINDS(PULT_CONTROLLER_DEFINITIONS)
#undef PULT_CONTROLLER_DEFINITIONS

bool CPSClient::SetListenOnWS(uint32_t number, unsigned long requestId)
{
    // A workstation has no base, so the extra value is 0, as it is when listening is switched off.
    return ListenUnitOn(kUnitWorkstation, number, true, 0, requestId);
}

bool CPSClient::SetListenOffWS(uint32_t number, unsigned long requestId)
{
    return ListenUnitOn(kUnitWorkstation, number, false, 0, requestId);
}

bool CPSClient::SetStateOnServer(uint32_t identificator, bool on, unsigned long requestId)
{
    // An identifier of 0x25 addresses unit 2 of type 5.
    return SetUnitStateOn(IdType(identificator), IdNumber(identificator), on, 0, requestId);
}

bool CPSClient::SetStateOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    // The type is checked first and && stops there, so an unsuitable type returns false without a
    // message. The other controller calls that take a type at run time use the same guard.
    return IsControllerType(type) && SetUnitStateOn(type, number, true, base, requestId);
}

bool CPSClient::SetStateOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return IsControllerType(type) && SetUnitStateOn(type, number, false, base, requestId);
}

bool CPSClient::GetTuneController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    // TunePartOf serves as both lookup and type check: a part of 0 means the type has no tune
    // record, and the call returns false.
    const uint32_t part = TunePartOf(type);
    return part != 0 && GetUnitProperty(type, number, base, part, requestId);
}

bool CPSClient::SetTuneController(uint32_t base, uint32_t number, uint32_t type, _TuneController* tune,
                                  unsigned long requestId)
{
    const uint32_t part = TunePartOf(type);
    // A null tune is refused before the cast. The record is sent as its 40 raw bytes, without
    // interpretation.
    return part != 0 && tune &&
           SetUnitProperty(type, number, base, part, reinterpret_cast<const char*>(tune), sizeof *tune, requestId);
}

bool CPSClient::GetFirmwareInfoCtrl(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    // base goes before number here, to match the parameter order of GetUnitFirmwareInfo.
    return IsControllerType(type) && GetUnitFirmwareInfo(type, base, number, kFirmwareInfoPart, requestId);
}

bool CPSClient::SetListenOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return IsControllerType(type) && ListenUnitOn(type, number, true, base, requestId);
}

bool CPSClient::SetListenOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return IsControllerType(type) && ListenUnitOn(type, number, false, base, requestId);
}
