// CESClient answer handlers: connection events, log-in, navigator and
// configuration texts, the name-space slot, the object slot with the object
// frame (open and address answers routed to the opened family's step
// handlers), adds and deletes, the configuration-set services. Every offset
// and count from the server is checked against the bytes that arrived; what
// an answer does not hold is a protocol error (event 4), never a read past
// the message.
#include <cstring>

#include "esanswers.h"
#include "esclient.h"
#include "objecttypes.h"
#include "esfamilies.h"
#include "sharedanswers.h"

using mirel::ReplyReader;
using E = mirel::editor::EditorCallbacks;

namespace mirel {
namespace editor {

// The families whose answers are rows of esfamilies.cpp.
namespace {
// Each row pairs an opened object type with its handler for the open answer and command 6, then
// its handler for commands 7 and 8. The two folder rows have no record handler, so a command 7 or
// 8 answer while one of them is open ends as a protocol error in OnAddressAnswer.
const ObjectFamily kFamilies[] = {
    {OBJ_DIRECTORY_FOLDER, &RunOpenStep, nullptr},
    {OBJ_DIGITAL_GATEWAY_FOLDER, &RunOpenStep, nullptr},
    {OBJ_DIGITAL_GATEWAY, &RunOpenStep, &RunRecordStep},
    {OBJ_GROUP_FOLDER, &RunOpenStep, &RunRecordStep},
    {OBJ_COC, &RunOpenStep, &RunRecordStep},
    {OBJ_CONTROL, &RunOpenStep, &RunRecordStep},
    {OBJ_CONTROLLER, &RunOpenStep, &RunRecordStep},
    {OBJ_WS, &RunOpenStep, &RunRecordStep},
    {OBJ_DIRECTORY, &RunOpenStep, &RunRecordStep},
    {OBJ_GROUP, &RunOpenStep, &RunRecordStep},
};
}  // namespace
// The pointer and count stand outside the unnamed namespace that holds the table. The count is
// taken from the array itself, so a new row needs no second edit.
const ObjectFamily* const kObjectFamilies = kFamilies;
const size_t kObjectFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// Linear search in which the first match wins, so a second row for the same type would never be
// reached. A type without a row gives nullptr, which both callers turn into a protocol error.
const ObjectFamily* FindObjectFamily(uint32_t objType)
{
    for (size_t i = 0; i < kObjectFamilyCount; ++i)
        if (kObjectFamilies[i].objType == objType)
            return &kObjectFamilies[i];
    return nullptr;
}

}  // namespace editor
}  // namespace mirel

namespace {

// An address answer for a COC with part 2 is the property. A whole record is reported to the
// callback as step 3, one of the wrong size as step 2, and after either the frame's current and
// next step both become 12.
constexpr uint32_t kCocPropertyPart = 2;
constexpr uint32_t kCocPropertyReportedStep = 3;
constexpr uint32_t kCocNextAfterProperty = 12;
// The exact size of a property message: 24 header bytes, the address, then the record. The two
// texts are not counted, because they follow the message.
constexpr uint64_t kCocPropertyMessage = 24 + sizeof(ObjectAddress) + sizeof(_COC_PROPERTY_TX_UTF8);
// The response status of an answer of the wrong size.
constexpr uint32_t kStatusWrongSize = 1003;

// Codes without a text of their own read "Errore IO" in this role.
const char* EventText(int code, char*, size_t)
{
    const char* text = mirel::ConnectionCodeText(code);
    return text ? text : "Errore IO";
}

// A missing message counts as 0 bytes, so it fails the same minimum-size test as one that is too
// short.
uint64_t MessageSize(void* message)
{
    return message ? static_cast<CMIRELBuffer*>(message)->size() : 0;
}

}  // namespace

// --- connection events -----------------------------------------------------

bool CESClient::ES_CommServConnetCallback(int code, void* context)
{
    // The context carries the client. A null one drops the event, and the return value is true
    // either way.
    if (context)
        static_cast<CESClient*>(context)->ESRunCommServConnect(code);
    return true;
}
// This and the callbacks below are static, so the client comes in as the context, which must be a
// live CESClient: it is used without a test. Status and message pass through unchanged, and the
// result is true whatever the handler found.
bool CESClient::ES_CommServGetNavigCallback(int status, void* message, void* context)
{
    static_cast<CESClient*>(context)->ESRunGetNavigTree(status, message);
    return true;
}
bool CESClient::ES_CommServGetConfigTreeCallback(int status, void* message, void* context)
{
    static_cast<CESClient*>(context)->ESRunGetConfigTree(status, message);
    return true;
}
bool CESClient::ES_CommServGetConfigNSCallback(int status, void* message, void* context)
{
    static_cast<CESClient*>(context)->ESRunGetConfigNameSpace(status, message);
    return true;
}
bool CESClient::ES_CommServGetObjectCallback(int status, void* message, void* context)
{
    static_cast<CESClient*>(context)->ESRunGetObjectFuncs(status, message);
    return true;
}
bool CESClient::ES_CommServEnterCallback(int status, void* message, void* context)
{
    static_cast<CESClient*>(context)->ESRunCommServEnter(status, message);
    return true;
}

// Refusals and protocol errors found by the handlers below are reported here too, so the connect
// callback hears of them exactly as it hears of connection changes. g is a local copy, which keeps
// the function and its userData together for the call.
void CESClient::ESRunCommServConnect(int code)
{
    const auto g = Callbacks(&E::connect);
    m_core.ReportConnection(code, g.function, g.userData, &EventText);
}

// Translates a server status into an event code first; the raw status is not what the connect
// callback receives.
void CESClient::ProcErrFromServer(int status) { ESRunCommServConnect(mirel::ServerStatusEvent(status)); }

// --- log-in, navigator, configuration texts --------------------------------

void CESClient::ESRunCommServEnter(int status, void* message)
{
    // The status is tested before the message is touched, since a refusal need not bring one that
    // can be read.
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const ReplyReader r(message);
    // An unreadable message ends silently here. Only a log-in answer whose body fails to read
    // raises the protocol error.
    if (!r.valid)
        return;
    // Command 0 is the log-in answer and 1 the log-out answer; any other command is ignored
    // without an event.
    if (r.header.command() == 0) {
        mirel::LoginAnswer a;
        // The body is read before the callback is looked up, so a malformed log-in answer is
        // reported even when no log-in callback is set.
        if (mirel::ReadLoginAnswer(r, 0, a) != mirel::LoginRead::Ok) {
            ESRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        const auto g = Callbacks(&E::login);
        if (const auto f = g.function)
            f(0, a.result, a.permission, g.userData);
    } else if (r.header.command() == 1) {
        const auto g = Callbacks(&E::logout);
        if (const auto f = g.function)
            f(0, g.userData);
    }
}

void CESClient::ESRunGetNavigTree(int status, void* message)
{
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    // The callback is looked up before parsing: without a listener the answer is dropped unread,
    // and a malformed one raises no event.
    const auto g = Callbacks(&E::navigTV);
    const auto f = g.function;
    if (!f)
        return;
    const ReplyReader r(message);
    mirel::editor::TextAnswer t;
    // The order matters: the header means something only once r.valid holds, and the text is read
    // only for group 0. The configuration tree below expects group 1 instead.
    if (!r.valid || r.header.group() != 0 || !mirel::editor::ReadNavigatorText(r, t)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // The first argument is the status inside the answer's header. The status parameter of this
    // method is known to be 0 by now.
    f(static_cast<int>(r.header.status), t.text, static_cast<unsigned long>(t.size), g.userData);
}

void CESClient::ESRunGetConfigTree(int status, void* message)
{
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    // The configTV callback gates both forms of the answer: when it is not set, nothing is read
    // and neither callback runs.
    const auto g = Callbacks(&E::configTV);
    const auto f = g.function;
    if (!f)
        return;
    const ReplyReader r(message);
    mirel::editor::TextAnswer t;
    const _ALLOBJECTDELETED* deleted = nullptr;
    // One read yields both forms: the text always lands in t, while deleted stays null unless the
    // answer carries a deletion record.
    if (!r.valid || r.header.group() != 1 || !mirel::editor::ReadConfigTreeText(r, t, &deleted)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // With a deletion record the text goes to the clear callback and never to configTV as well.
    // The record is copied because the callback takes a pointer it may write through, and the copy
    // lives only for the duration of the call.
    if (deleted) {
        _ALLOBJECTDELETED copy = *deleted;
        const auto c = Callbacks(&E::cleareConfigTV);
        if (const auto clear = c.function)
            clear(&copy, t.text, static_cast<unsigned long>(t.size), c.userData);
        return;
    }
    f(static_cast<int>(r.header.status), t.text, static_cast<unsigned long>(t.size), g.userData);
}

// --- name-space slot: release, name space, current, states, PTC, abonents --

void CESClient::ESRunGetConfigNameSpace(int status, void* message)
{
    // A refusal carries no answer: whatever its payload, only the event.
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const ReplyReader r(message);
    if (!r.valid) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // An answer of another group is dropped without an event, whereas an unreadable message just
    // above is a protocol error.
    if (r.header.group() != 1)
        return;
    OnNameSpaceSlot(r);
}

// Commands with a fixed meaning are handled in the switch, 10 and 39 after it, and whatever is
// left ends as a protocol error. Most branches pass 0 as the first argument, since a refusal has
// already been turned away by the caller.
void CESClient::OnNameSpaceSlot(const ReplyReader& r)
{
    const unsigned command = r.header.command();
    // Commands 0 to 3 are ignored on this slot, while an unknown one such as 4 runs down to the
    // protocol error at the end.
    if (command <= 3)
        return;
    switch (command) {
    case 20: {
        const auto g = Callbacks(&E::setCurConfig);
        if (const auto f = g.function)
            f(0, g.userData);
        return;
    }
    case 9: {
        // An answer that cannot be read is dropped without an event. The const_cast further down
        // hands the record on uncopied, because the callback's type asks for a mutable pointer.
        const _OBJECTSTATE_UTF8* state = nullptr;
        if (!mirel::editor::ReadReleaseAnswer(r, &state))
            return;
        const auto g = Callbacks(&E::closeOpenedObject);
        if (const auto f = g.function)
            f(0, const_cast<_OBJECTSTATE_UTF8*>(state), g.userData);
        return;
    }
    case 21:
    case 22: {
        // Commands 21 and 22 carry the same list of states. The callback tells them apart by its
        // second argument, true for 21 and false for 22.
        const _OBJECTSTATE_UTF8* first = nullptr;
        unsigned n = 0;
        if (!mirel::editor::ReadStates(r, &first, &n))
            return;
        const auto g = Callbacks(&E::stateObjectsChanged);
        if (const auto f = g.function)
            f(0, command == 21, const_cast<_OBJECTSTATE_UTF8*>(first), n, g.userData);
        return;
    }
    case 27:
    case 28: {
        // Edit and view mode answers share this branch; the state read from the message and the
        // header's param are all the callback gets, not the command.
        _PTC_MODE_STATE state = mirel::ReadPtcState(r, 0);
        const auto g = Callbacks(&E::ptcMode);
        if (const auto f = g.function)
            f(&state, static_cast<unsigned long>(r.header.param), g.userData);
        return;
    }
    default:
        break;
    }
    if (command == 10) {
        const auto g = Callbacks(&E::configNS);
        const auto f = g.function;
        if (!f)
            return;
        mirel::editor::NameSpaceAnswer a;
        // The reader's result is not consulted: the callback gets whatever was filled in, and a
        // missing echo is passed as a null pointer.
        mirel::editor::ReadNameSpace(r, a);
        // The echo is copied so that the callback may write to it without changing the received
        // message.
        _NavigIdGUID echo{};
        if (a.echo)
            echo = *a.echo;
        f(0, a.echo ? &echo : nullptr, const_cast<uint8_t*>(a.name), const_cast<_NS_CONFIG_NODE_EX_UTF8*>(a.nodes),
          a.count, g.userData);
        return;
    }
    if (command == 39) {
        mirel::editor::AbonentsAnswer a;
        const auto g = Callbacks(&E::getAbonents);
        const auto f = g.function;
        // The answer is read only when someone listens, and one that does not parse is dropped.
        // The first argument is the answer's own result, not a fixed 0 as in most branches above.
        if (f && mirel::editor::ReadAbonents(r, a))
            f(static_cast<int>(a.result), a.selector, const_cast<_ABONENT_INFO_UTF8*>(a.records), a.count,
              static_cast<unsigned long>(r.header.param), g.userData);
        return;
    }
    ESRunCommServConnect(mirel::kCodeProtocolError);
}

// --- object slot -----------------------------------------------------------

void CESClient::ESRunGetObjectFuncs(int status, void* message)
{
    // The status first: a refusal usually comes without a payload, and is
    // a refusal (8 or 4), not a malformed answer.
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const ReplyReader r(message);
    const uint64_t messageSize = MessageSize(message);
    // The header alone takes 24 bytes, so an object answer must have at least one byte after it.
    if (!r.valid || messageSize <= 24) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    const unsigned command = r.header.command();
    // OnObjectSlot copies whole records out of the payload without looking at its length, so the
    // length test has to pass before it is called. A command outside 5 to 42 is refused in the
    // same step.
    if (r.header.group() != 1 || command < 5 || command > 42 ||
        !mirel::editor::ObjectAnswerLengthFits(command, r.header.payloadLength())) {
        // A COC property answer carries its texts after the message; one
        // whose counts cannot be trusted leaves the stream out of step.
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    OnObjectSlot(r, messageSize);
}

// Expects a header already checked by the caller. Open and address answers go on to the object
// frame; the others are handed straight to their callbacks and leave m_current alone.
void CESClient::OnObjectSlot(const ReplyReader& r, uint64_t messageSize)
{
    const unsigned command = r.header.command();
    switch (command) {
    case 5:
        OnOpenAnswer(r, messageSize);
        return;
    case 6:
    case 7:
    case 8:
    case 11:
        OnAddressAnswer(r, messageSize);
        return;
    case 13: {
        // Copying by memcpy asks for no alignment of the payload and gives the callback a record
        // of its own, valid only until it returns.
        _OBJECTCHANGED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const auto g = Callbacks(&E::needUpdateObject);
        if (const auto f = g.function)
            f(&copy, g.userData);
        return;
    }
    case 14:
    case 23:
    case 40:
    case 41:
    case 42: {
        // Five commands share one record and one callback, which is not told which of them
        // arrived.
        _OBJECTADDED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const auto g = Callbacks(&E::addObjectToConfig);
        if (const auto f = g.function)
            f(0, &copy, g.userData);
        return;
    }
    case 16:
    case 17:
    case 18:
    case 19: {
        _OBJECTADDED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const auto g = Callbacks(&E::addSubConfigToObject);
        // The command becomes a zero-based operation: 16 gives 0 and 19 gives 3, so the
        // enumeration must keep the order of the command numbers.
        if (const auto f = g.function)
            f(0, static_cast<SUBOBJECT_TYPE_COMMAND>(command - 16), &copy, g.userData);
        return;
    }
    case 15:
    case 24: {
        _OBJECTDELETED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const auto g = Callbacks(&E::deleteObjectFromConfig);
        if (const auto f = g.function)
            f(0, &copy, g.userData);
        return;
    }
    default:
        break;
    }
    // Within this range 36 is the device list, 34 and 35 the parameters, 30 and 31 the log
    // addresses, 32 and 33 the notification addresses.
    if (command >= 30 && command <= 36) {
        if (command == 36) {
            const auto g = Callbacks(&E::cfgDevicesList);
            mirel::editor::DevicesAnswer d;
            const auto f = g.function;
            if (!f)
                return;
            // A device list that cannot be read is told to its own callback as -1 with null
            // pointers and a count of 0, not as a connection event.
            if (!mirel::editor::ReadDevices(r, d)) {
                f(-1, nullptr, nullptr, nullptr, 0, g.userData);
                return;
            }
            _NavigIdGUID echo = *d.echo;
            f(static_cast<int>(r.header.status), &echo, const_cast<_ConfigNameCSUTF8*>(d.name),
              const_cast<_NS_DEVICE_NODE_UTF8*>(d.nodes), d.count, g.userData);
            return;
        }
        // One registration holds three functions with a common userData: params, logList and
        // notifyList. Each is tested separately, as any of them may be unset.
        const auto g = Callbacks(&E::cfgSet);
        if (command >= 34) {
            const _NavigIdGUID* echo = nullptr;
            const _CFGSET_PARAMS* params = nullptr;
            const auto f = g.params;
            if (f && mirel::editor::ReadParams(r, &echo, &params)) {
                _NavigIdGUID copy = *echo;
                f(&copy, const_cast<_CFGSET_PARAMS*>(params), g.userData);
            }
            return;
        }
        mirel::editor::AddressListAnswer l;
        // With 34 and above already gone, 30 and 31 choose the log list, 32 and 33 the
        // notification list.
        const auto f = command <= 31 ? g.logList : g.notifyList;
        if (f && mirel::editor::ReadAddressList(r, l)) {
            _NavigIdGUID copy = *l.echo;
            f(&copy, l.size, const_cast<uint8_t*>(l.text), g.userData);
        }
        return;
    }
    // Commands that reach this slot without an answer of their own (12).
    ESRunCommServConnect(mirel::kCodeProtocolError);
}

// --- the object frame ------------------------------------------------------

void CESClient::OnOpenAnswer(const ReplyReader& r, uint64_t messageSize)
{
    mirel::editor::OpenAnswer a;
    if (!mirel::editor::ReadOpenAnswer(r, a)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    {
        // The lock covers only this block. Family handlers run after it is released, because
        // PartResponse and SetStep take the same std::mutex, which one thread must not lock twice.
        std::lock_guard<std::mutex> lock(m_objectMutex);
        m_current.openEcho = a.echo;
        m_current.openStatus = a.status;
        // An answer marked too long stores only its echo and status. The object GUID, type and
        // step keep their former values, and no handler runs.
        if (a.tooLong)
            return;
        m_current.objectGuid = a.objectGuid;
        m_current.currentType = a.echo.objType;
        m_current.currentStep = a.echo.mode;
    }
    const mirel::editor::ObjectFamily* family = mirel::editor::FindObjectFamily(a.echo.objType);
    // No row, no open handler and a handler that returns false all lead to the same single event.
    if (!family || !family->open || !family->open(*this, r, messageSize))
        ESRunCommServConnect(mirel::kCodeProtocolError);
}

void CESClient::OnAddressAnswer(const ReplyReader& r, uint64_t messageSize)
{
    ObjectAddress a;
    if (!mirel::editor::ReadAddressAnswer(r, a)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    const unsigned command = r.header.command();
    uint32_t openedType;
    {
        // The address and the opened type are handled under one lock. currentType follows the
        // address just received, while openedType keeps the type from the last open answer.
        std::lock_guard<std::mutex> lock(m_objectMutex);
        m_current.lastAddress = a;
        m_current.currentType = a.objType;
        m_current.currentStep = a.part;
        openedType = m_current.openEcho.objType;
    }
    if (command == 6 && a.objType == OBJ_COC && a.part == kCocPropertyPart && m_session) {
        // The property's texts follow the message, outside its length: they
        // are read whatever the open object, or the stream is out of step.
        if (messageSize != kCocPropertyMessage) {
            // Without the whole record its texts' counts are unknown: none
            // are read, and the next header is looked at as any other.
            OnCocPropertyWrongSize();
            return;
        }
        // The record lies directly behind the address; the size test above makes sure that all of
        // it is there.
        const _COC_PROPERTY_TX_UTF8* rec = r.At<_COC_PROPERTY_TX_UTF8>(sizeof(ObjectAddress));
        // The sum is made in 64 bits: lengths of 0xFFFFFFFF and 1 give 0x100000000, where 32 bits
        // would wrap to 0 and leave the texts in the stream.
        const uint64_t body = uint64_t{rec->text1Length} + rec->text2Length;
        // CocBodyDone receives only the body and this client, so the record and the response must
        // be stored in m_cocProperty before the read is started.
        std::memcpy(&m_cocProperty.record, rec, sizeof m_cocProperty.record);
        m_cocProperty.response = PartResponse(0, kCocPropertyReportedStep, sizeof(_COC_PROPERTY_TX_UTF8));
        if (m_session->LoadPropertyFileToTempBufer(body, &CocBodyDone, this) != 0)
            ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // Command 11 only updates the stored address, type and step; it has no handler and is not an
    // error.
    if (command == 11)
        return;
    // The handler is chosen by the opened object, not by the address: a controller's part that
    // arrives while a COC is open goes to the COC row.
    const mirel::editor::ObjectFamily* family = mirel::editor::FindObjectFamily(openedType);
    bool handled = false;
    // Command 6 goes to the open handler, 7 and 8 to the record handler. handled stays false when
    // the row or the handler is missing.
    if (family)
        handled = command == 6 ? (family->open && family->open(*this, r, messageSize))
                               : (family->record && family->record(*this, r, messageSize));
    if (!handled)
        ESRunCommServConnect(mirel::kCodeProtocolError);
}

void CESClient::CocBodyDone(bool ok, CMIRELBuffer* body, void* context)
{
    static_cast<CESClient*>(context)->OnCocPropertyBody(ok, body);
}

// Gives the property callback only while the last opened object is a COC. userData is written in
// either case, so callers test the returned function alone.
COCPropertyCallback CESClient::CocPropertyCallback(void** userData)
{
    const auto g = Callbacks(&E::coc);
    const auto f = g.property;
    *userData = g.userData;
    return Current().openEcho.objType == OBJ_COC ? f : nullptr;
}

void CESClient::OnCocPropertyWrongSize()
{
    void* userData = nullptr;
    const COCPropertyCallback f = CocPropertyCallback(&userData);
    if (!f) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // The callback learns of the failure through status 1003 and a length of 0, with null in place
    // of the record and both texts.
    _CurObjectResponse response = PartResponse(kStatusWrongSize, kCocPropertyPart, 0);
    f(&response, nullptr, nullptr, nullptr, userData);
    // The step moves on only after the callback has returned, so a step set inside the callback
    // would be overwritten.
    SetStep(kCocNextAfterProperty, kCocNextAfterProperty);
}

// Second half of the property answer, run when the read of the texts has ended. The callback is
// called for a failed read too, then with two empty strings, and body is used only when ok is
// true.
void CESClient::OnCocPropertyBody(bool ok, CMIRELBuffer* body)
{
    void* userData = nullptr;
    const COCPropertyCallback f = CocPropertyCallback(&userData);
    if (!f) {
        // The connection's loss, when the texts did not arrive, says enough.
        if (ok)
            ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    // Texts that did not arrive whole are not handed on in part.
    std::string text1, text2;
    if (ok) {
        // The body is both texts back to back, split at the first length: with text1Length 10 and
        // a body of 25 bytes, text2 takes the remaining 15. Lengths are in bytes, and zero bytes
        // inside a text are kept.
        const uint32_t n1 = m_cocProperty.record.text1Length;
        text1.assign(reinterpret_cast<const char*>(body->data()), n1);
        text2.assign(reinterpret_cast<const char*>(body->data()) + n1, body->size() - n1);
    }
    // The two strings are locals of this method, so the callback must copy what it wants to keep.
    f(&m_cocProperty.response, &m_cocProperty.record, &text1, &text2, userData);
    SetStep(kCocNextAfterProperty, kCocNextAfterProperty);
}

// Joins the GUIDs of the last address with the object id of the open echo, under one lock so that
// they belong to the same moment. Callers must not hold m_objectMutex.
_CurObjectResponse CESClient::PartResponse(uint32_t status, uint32_t step, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_objectMutex);
    _CurObjectResponse resp{};
    resp.configGuid = m_current.lastAddress.configGuid;
    resp.objectGuid = m_current.lastAddress.objectGuid;
    resp.status = status;
    resp.step = step;
    resp.length = length;
    resp.objId = m_current.openEcho.objId;
    return resp;
}

// Both steps change under one lock, so a reader that takes it never sees the new current step
// beside the old next one.
void CESClient::SetStep(uint32_t current, uint32_t next)
{
    std::lock_guard<std::mutex> lock(m_objectMutex);
    m_current.currentStep = current;
    m_current.nextStep = next;
}
