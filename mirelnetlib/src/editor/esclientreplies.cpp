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
#include "esfamilies.h"

using mirel::ReplyReader;
using mirel::editor::CallbackGroup;
using mirel::editor::Group;

namespace mirel {
namespace editor {

// The families whose answers are rows of esfamilies.cpp.
namespace {
const ObjectFamily kFamilies[] = {
    {99, &RunOpenStep, nullptr},
    {103, &RunOpenStep, nullptr},
    {104, &RunOpenStep, &RunRecordStep},
    {108, &RunOpenStep, &RunRecordStep},
    {112, &RunOpenStep, &RunRecordStep},
    {115, &RunOpenStep, &RunRecordStep},
    {120, &RunOpenStep, &RunRecordStep},
    {121, &RunOpenStep, &RunRecordStep},
    {118, &RunOpenStep, &RunRecordStep},
    {122, &RunOpenStep, &RunRecordStep},
};
}  // namespace
const ObjectFamily* const kObjectFamilies = kFamilies;
const size_t kObjectFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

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

constexpr uint32_t kTypeCOC = 112;
constexpr uint32_t kCocPropertyPart = 2;
constexpr uint32_t kCocPropertyReportedStep = 3;
constexpr uint32_t kCocNextAfterProperty = 12;
constexpr uint64_t kCocPropertyMessage = 24 + sizeof(ObjectAddress) + sizeof(_COC_PROPERTY_TX_UTF8);
// The response status of an answer of the wrong size.
constexpr uint32_t kStatusWrongSize = 1003;

// Codes without a text of their own read "Errore IO" in this role.
const char* EventText(int code, char* buffer, size_t size)
{
    constexpr int kLastNamedCode = 8;
    if (code < 0 || code > kLastNamedCode)
        return "Errore IO";
    return mirel::ConnectionEventText(code, buffer, size);
}

uint64_t MessageSize(void* message)
{
    return message ? static_cast<CMIRELBuffer*>(message)->size() : 0;
}

}  // namespace

// --- connection events -----------------------------------------------------

bool CESClient::ES_CommServConnetCallback(int code, void* context)
{
    if (context)
        static_cast<CESClient*>(context)->ESRunCommServConnect(code);
    return true;
}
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

void CESClient::ESRunCommServConnect(int code)
{
    const CallbackGroup g = Callbacks(Group::Connect);
    m_core.ReportConnection(code, g.Callable<ConnectCallback>(0), g.userData, &EventText);
}

void CESClient::ProcErrFromServer(int status) { ESRunCommServConnect(mirel::ServerStatusEvent(status)); }

// --- log-in, navigator, configuration texts --------------------------------

void CESClient::ESRunCommServEnter(int status, void* message)
{
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const ReplyReader r(message);
    if (!r.valid)
        return;
    if (r.header.command() == 0) {
        mirel::editor::LoginAnswer a;
        if (!mirel::editor::ReadLoginAnswer(r, a)) {
            ESRunCommServConnect(mirel::kCodeProtocolError);
            return;
        }
        const CallbackGroup g = Callbacks(Group::Login);
        if (const auto f = g.Callable<EditorLoginCallback>(0))
            f(0, a.result, const_cast<_ACS_USER_PERMISSION_UTF8*>(a.permission), g.userData);
    } else if (r.header.command() == 1) {
        const CallbackGroup g = Callbacks(Group::Logout);
        if (const auto f = g.Callable<LogoutCallback>(0))
            f(0, g.userData);
    }
}

void CESClient::ESRunGetNavigTree(int status, void* message)
{
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const CallbackGroup g = Callbacks(Group::NavigTV);
    const auto f = g.Callable<EditorTextCallback>(0);
    if (!f)
        return;
    const ReplyReader r(message);
    mirel::editor::TextAnswer t;
    if (!r.valid || r.header.group() != 0 || !mirel::editor::ReadNavigatorText(r, t)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    f(static_cast<int>(r.header.status), t.text, static_cast<unsigned long>(t.size), g.userData);
}

void CESClient::ESRunGetConfigTree(int status, void* message)
{
    if (status != 0) {
        ProcErrFromServer(status);
        return;
    }
    const CallbackGroup g = Callbacks(Group::ConfigTV);
    const auto f = g.Callable<EditorTextCallback>(0);
    if (!f)
        return;
    const ReplyReader r(message);
    mirel::editor::TextAnswer t;
    const _ALLOBJECTDELETED* deleted = nullptr;
    if (!r.valid || r.header.group() != 1 || !mirel::editor::ReadConfigTreeText(r, t, &deleted)) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    if (deleted) {
        _ALLOBJECTDELETED copy = *deleted;
        const CallbackGroup c = Callbacks(Group::CleareConfigTV);
        if (const auto clear = c.Callable<CleareConfigTVCallback>(0))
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
    if (r.header.group() != 1)
        return;
    OnNameSpaceSlot(r);
}

void CESClient::OnNameSpaceSlot(const ReplyReader& r)
{
    const unsigned command = r.header.command();
    if (command <= 3)
        return;
    switch (command) {
    case 20: {
        const CallbackGroup g = Callbacks(Group::SetCurConfig);
        if (const auto f = g.Callable<EditorSetCurConfigCallback>(0))
            f(0, g.userData);
        return;
    }
    case 9: {
        const _OBJECTSTATE_UTF8* state = nullptr;
        if (!mirel::editor::ReadReleaseAnswer(r, &state))
            return;
        const CallbackGroup g = Callbacks(Group::CloseOpenedObject);
        if (const auto f = g.Callable<CloseOpenedObjectCallback>(0))
            f(0, const_cast<_OBJECTSTATE_UTF8*>(state), g.userData);
        return;
    }
    case 21:
    case 22: {
        const _OBJECTSTATE_UTF8* first = nullptr;
        unsigned n = 0;
        if (!mirel::editor::ReadStates(r, &first, &n))
            return;
        const CallbackGroup g = Callbacks(Group::StateObjectsChanged);
        if (const auto f = g.Callable<StateObjectsChangedCallback>(0))
            f(0, command == 21, const_cast<_OBJECTSTATE_UTF8*>(first), n, g.userData);
        return;
    }
    case 27:
    case 28: {
        _PTC_MODE_STATE state;
        mirel::editor::ReadPtcState(r, state);
        const CallbackGroup g = Callbacks(Group::PTCMode);
        if (const auto f = g.Callable<PTCModeReportCallback>(0))
            f(&state, static_cast<unsigned long>(r.header.param), g.userData);
        return;
    }
    default:
        break;
    }
    if (command == 10) {
        const CallbackGroup g = Callbacks(Group::ConfigNS);
        const auto f = g.Callable<EditorNameSpaceCallback>(0);
        if (!f)
            return;
        mirel::editor::NameSpaceAnswer a;
        mirel::editor::ReadNameSpace(r, a);
        _NavigIdGUID echo{};
        if (a.echo)
            echo = *a.echo;
        f(0, a.echo ? &echo : nullptr, const_cast<uint8_t*>(a.name), const_cast<_NS_CONFIG_NODE_EX_UTF8*>(a.nodes),
          a.count, g.userData);
        return;
    }
    if (command == 39) {
        mirel::editor::AbonentsAnswer a;
        const CallbackGroup g = Callbacks(Group::GetAbonents);
        const auto f = g.Callable<GetAbonentsCallback>(0);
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
    if (!r.valid || messageSize <= 24) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    const unsigned command = r.header.command();
    if (r.header.group() != 1 || command < 5 || command > 42 ||
        !mirel::editor::ObjectAnswerLengthFits(command, r.header.payloadLength())) {
        // A COC property answer carries its texts after the message; one
        // whose counts cannot be trusted leaves the stream out of step.
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    OnObjectSlot(r, messageSize);
}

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
        _OBJECTCHANGED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const CallbackGroup g = Callbacks(Group::NeedUpdateObject);
        if (const auto f = g.Callable<NeedUpdateObjectCallback>(0))
            f(&copy, g.userData);
        return;
    }
    case 14:
    case 23:
    case 40:
    case 41:
    case 42: {
        _OBJECTADDED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const CallbackGroup g = Callbacks(Group::AddObjectToConfig);
        if (const auto f = g.Callable<AddObjectCallback>(0))
            f(0, &copy, g.userData);
        return;
    }
    case 16:
    case 17:
    case 18:
    case 19: {
        _OBJECTADDED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const CallbackGroup g = Callbacks(Group::AddSubConfigToObject);
        if (const auto f = g.Callable<AddSubConfigCallback>(0))
            f(0, static_cast<SUBOBJECT_TYPE_COMMAND>(command - 16), &copy, g.userData);
        return;
    }
    case 15:
    case 24: {
        _OBJECTDELETED_UTF8 copy;
        std::memcpy(&copy, r.payload, sizeof copy);
        const CallbackGroup g = Callbacks(Group::DeleteObjectFromConfig);
        if (const auto f = g.Callable<DeleteObjectCallback>(0))
            f(0, &copy, g.userData);
        return;
    }
    default:
        break;
    }
    if (command >= 30 && command <= 36) {
        const CallbackGroup g = Callbacks(command == 36 ? Group::CfgDevicesList : Group::CfgSet);
        if (!g.userData)
            return;
        if (command == 36) {
            mirel::editor::DevicesAnswer d;
            const auto f = g.At<CfgDevicesListCallback>(0);
            if (!f)
                return;
            if (!mirel::editor::ReadDevices(r, d)) {
                f(-1, nullptr, nullptr, nullptr, 0, g.userData);
                return;
            }
            _NavigIdGUID echo = *d.echo;
            f(static_cast<int>(r.header.status), &echo, const_cast<_ConfigNameCSUTF8*>(d.name),
              const_cast<_NS_DEVICE_NODE_UTF8*>(d.nodes), d.count, g.userData);
            return;
        }
        if (command >= 34) {
            const _NavigIdGUID* echo = nullptr;
            const _CFGSET_PARAMS* params = nullptr;
            const auto f = g.At<CfgSetParamsCallback>(2);
            if (f && mirel::editor::ReadParams(r, &echo, &params)) {
                _NavigIdGUID copy = *echo;
                f(&copy, const_cast<_CFGSET_PARAMS*>(params), g.userData);
            }
            return;
        }
        mirel::editor::AddressListAnswer l;
        const auto f = g.At<CfgSetCallback>(command <= 31 ? 0 : 1);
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
        std::lock_guard<std::mutex> lock(m_objectMutex);
        m_current.openEcho = a.echo;
        m_current.openStatus = a.status;
        if (a.tooLong)
            return;
        m_current.objectGuid = a.objectGuid;
        m_current.currentType = a.echo.objType;
        m_current.currentStep = a.echo.mode;
    }
    const mirel::editor::ObjectFamily* family = mirel::editor::FindObjectFamily(a.echo.objType);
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
        std::lock_guard<std::mutex> lock(m_objectMutex);
        m_current.lastAddress = a;
        m_current.currentType = a.objType;
        m_current.currentStep = a.part;
        openedType = m_current.openEcho.objType;
    }
    if (command == 6 && a.objType == kTypeCOC && a.part == kCocPropertyPart && m_session) {
        // The property's texts follow the message, outside its length: they
        // are read whatever the open object, or the stream is out of step.
        if (messageSize != kCocPropertyMessage) {
            // Without the whole record its texts' counts are unknown: none
            // are read, and the next header is looked at as any other.
            OnCocPropertyWrongSize();
            return;
        }
        const _COC_PROPERTY_TX_UTF8* rec = r.At<_COC_PROPERTY_TX_UTF8>(sizeof(ObjectAddress));
        const uint64_t body = uint64_t{rec->text1Length} + rec->text2Length;
        std::memcpy(&m_cocProperty.record, rec, sizeof m_cocProperty.record);
        m_cocProperty.response = PartResponse(0, kCocPropertyReportedStep, sizeof(_COC_PROPERTY_TX_UTF8));
        if (m_session->LoadPropertyFileToTempBufer(body, &CocBodyDone, this) != 0)
            ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    if (command == 11)
        return;
    const mirel::editor::ObjectFamily* family = mirel::editor::FindObjectFamily(openedType);
    bool handled = false;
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

COCPropertyCallback CESClient::CocPropertyCallback(void** userData)
{
    const CallbackGroup g = Callbacks(Group::COC);
    const auto f = g.Callable<COCPropertyCallback>(1);
    *userData = g.userData;
    return Current().openEcho.objType == kTypeCOC ? f : nullptr;
}

void CESClient::OnCocPropertyWrongSize()
{
    void* userData = nullptr;
    const COCPropertyCallback f = CocPropertyCallback(&userData);
    if (!f) {
        ESRunCommServConnect(mirel::kCodeProtocolError);
        return;
    }
    _CurObjectResponse response = PartResponse(kStatusWrongSize, kCocPropertyPart, 0);
    f(&response, nullptr, nullptr, nullptr, userData);
    SetStep(kCocNextAfterProperty, kCocNextAfterProperty);
}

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
        const uint32_t n1 = m_cocProperty.record.text1Length;
        text1.assign(reinterpret_cast<const char*>(body->data()), n1);
        text2.assign(reinterpret_cast<const char*>(body->data()) + n1, body->size() - n1);
    }
    f(&m_cocProperty.response, &m_cocProperty.record, &text1, &text2, userData);
    SetStep(kCocNextAfterProperty, kCocNextAfterProperty);
}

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

void CESClient::SetStep(uint32_t current, uint32_t next)
{
    std::lock_guard<std::mutex> lock(m_objectMutex);
    m_current.currentStep = current;
    m_current.nextStep = next;
}
