// The editor receive path without a socket: a byte stream from the "server"
// runs through the session's framing and routes into the client's answer
// handlers, with every callback registered so each handler goes all the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "eclientsession.h"
#include "esclient.h"

namespace {

// Shared user-data address for the registrations in Harness; the callbacks ignore the pointer they
// get back.
int g_ud;

// The length is in bytes, not in elements of T, so callers multiply by the record size themselves.
// A null p reads nothing.
template <typename T>
void Touch(const T* p, size_t n)
{
    // The volatile sink keeps the compiler from dropping reads whose result is otherwise unused.
    volatile uint8_t sink = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; p && i < n; ++i)
        sink = sink ^ b[i];
    (void)sink;
}

bool Connect(int, const char* text, int length, void*)
{
    Touch(text, static_cast<size_t>(length));
    return true;
}
bool Login(int, unsigned, _ACS_USER_PERMISSION_UTF8* perm, void*)
{
    Touch(perm, sizeof *perm);
    return true;
}
bool Logout(int, void*) { return true; }
// Registered for both the navigator and the configuration tree text. The text is read by its
// length n, without looking for a terminator.
bool Text(int, const void* text, unsigned long n, void*)
{
    Touch(static_cast<const uint8_t*>(text), n);
    return true;
}
// The three pointers are tested separately, so a call may bring some of them and not the others.
// The name is read over a fixed 226 bytes, not up to a terminator.
void NameSpace(int, _NavigIdGUID* id, unsigned char* name, _NS_CONFIG_NODE_EX_UTF8* nodes, int count, void*)
{
    Touch(id, id ? sizeof *id : 0);
    Touch(name, name ? 226 : 0);
    Touch(nodes, nodes ? sizeof(*nodes) * static_cast<size_t>(count) : 0);
}
void Added(int, _OBJECTADDED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Deleted(int, _OBJECTDELETED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Sub(int, SUBOBJECT_TYPE_COMMAND, _OBJECTADDED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Current(int, void*) {}
// n counts records here, so it is multiplied by the record size; a null list reads nothing even if
// n is not zero.
void States(int, bool, _OBJECTSTATE_UTF8* s, unsigned n, void*) { Touch(s, s ? sizeof(*s) * n : 0); }
void Closed(int, _OBJECTSTATE_UTF8* s, void*) { Touch(s, s ? sizeof *s : 0); }
void Ptc(_PTC_MODE_STATE* s, unsigned long, void*) { Touch(s, sizeof *s); }
bool Clear(_ALLOBJECTDELETED* r, const void* text, unsigned long n, void*)
{
    Touch(r, sizeof *r);
    Touch(static_cast<const uint8_t*>(text), n);
    return true;
}
bool NeedUpdate(_OBJECTCHANGED_UTF8* r, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Fills both list slots of IniteCallbackCfgSet. Here n is the byte length of the list, unlike the
// record counts in States or Abonents.
bool List(_NavigIdGUID* id, unsigned n, unsigned char* list, void*)
{
    Touch(id, sizeof *id);
    Touch(list, list ? n : 0);
    return true;
}
bool Params(_NavigIdGUID* id, _CFGSET_PARAMS* p, void*)
{
    Touch(id, sizeof *id);
    Touch(p, p ? sizeof *p : 0);
    return true;
}
// The id and the name are read over fixed extents of 28 and 240 bytes, and the nodes over count
// records. These literals have to follow any change in the layout handed over.
void Devices(int, _NavigIdGUID* id, _ConfigNameCSUTF8* name, _NS_DEVICE_NODE_UTF8* nodes, int count, void*)
{
    Touch(id, id ? 28 : 0);
    Touch(name, name ? 240 : 0);
    Touch(nodes, nodes ? sizeof(*nodes) * static_cast<size_t>(count) : 0);
}
bool Abonents(int, unsigned, _ABONENT_INFO_UTF8* r, unsigned count, unsigned long, void*)
{
    Touch(r, r ? sizeof(*r) * count : 0);
    return true;
}

// Shared opening callback of several object families. It reads the whole response record and
// returns true; the bool is ignored.
bool Opened(_CurObjectResponse* r, bool, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Serves as a callback of its own and as the common ending of many callbacks below, which pass it
// their response so that this record is read as well.
bool Ack(_CurObjectResponse* r, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Family callbacks that receive a record of the size their row frames.
template <size_t N>
bool Record(_CurObjectResponse* r, void* rec, void*)
{
    // The response is read before the family record, at its full size.
    Touch(r, sizeof *r);
    // A void* carries no size, so N, given where the callback is registered, decides how far the
    // read goes. Too small an N would leave the end of the record unread; too large an N would
    // report a false overrun.
    Touch(static_cast<uint8_t*>(rec), rec ? N : 0);
    return true;
}
// As Record, but for count consecutive records of N bytes: Records<44> with count 3 reads 132
// bytes.
template <size_t N>
bool Records(_CurObjectResponse* r, void* first, unsigned count, void*)
{
    Touch(r, sizeof *r);
    Touch(static_cast<uint8_t*>(first), first ? N * count : 0);
    return true;
}
// Either block may be null on its own; each is read over its own fixed extent.
bool Sound(_CurObjectResponse* r, void* volumes, void* messages, void*)
{
    Touch(static_cast<uint8_t*>(volumes), volumes ? 1384 : 0);
    Touch(static_cast<uint8_t*>(messages), messages ? 18544 : 0);
    return Ack(r, nullptr);
}
// One 28-byte head followed by count rows of 1084 bytes, held behind separate pointers: two rows
// make 2168 bytes.
bool Lines(_CurObjectResponse* r, void* head, void* first, unsigned count, void*)
{
    Touch(static_cast<uint8_t*>(head), head ? 28 : 0);
    Touch(static_cast<uint8_t*>(first), first ? 1084 * count : 0);
    return Ack(r, nullptr);
}
bool SubList(int, void* first, unsigned count, void*)
{
    Touch(static_cast<uint8_t*>(first), first ? 248 * count : 0);
    return true;
}
// Reads 600 - 80 = 520 bytes of the record; the two unsigned arguments take no part in the extent.
bool Messages(_CurObjectResponse* r, unsigned, unsigned, void* rec, void*)
{
    Touch(static_cast<uint8_t*>(rec), rec ? 600 - 80 : 0);
    return Ack(r, nullptr);
}
// Both strings are dereferenced without a test, so the caller has to pass real objects. Empty ones
// are fine: size() is 0 and nothing is read.
bool CocProperty(_CurObjectResponse* r, _COC_PROPERTY_TX_UTF8* rec, std::string* t1, std::string* t2, void*)
{
    Touch(rec, sizeof *rec);
    Touch(t1->data(), t1->size());
    Touch(t2->data(), t2->size());
    return Ack(r, nullptr);
}
// Reads the response alone, as do Value and Signed; the unsigned char* is left untouched.
bool Legal(_CurObjectResponse* r, unsigned, unsigned, unsigned, unsigned char*, void*) { return Ack(r, nullptr); }
bool Value(_CurObjectResponse* r, unsigned, unsigned char*, void*) { return Ack(r, nullptr); }
bool Signed(_CurObjectResponse* r, int, unsigned char*, void*) { return Ack(r, nullptr); }
// ids and texts are used as byte lengths. With ids equal to 8, two 4-byte numbers are read at
// first, not eight.
bool Assigned(_CurObjectResponse* r, unsigned ids, unsigned* first, unsigned texts, unsigned char* names, void*)
{
    Touch(first, first ? ids : 0);
    Touch(names, names ? texts : 0);
    return Ack(r, nullptr);
}

// Serves families whose list records differ in type, so no record size is assumed: one byte at
// each non-null pointer is read, whatever the counts say.
bool Five(_CurObjectResponse* r, void* first, unsigned, void* second, unsigned, void*)
{
    Touch(static_cast<uint8_t*>(first), first ? 1 : 0);
    Touch(static_cast<uint8_t*>(second), second ? 1 : 0);
    return Ack(r, nullptr);
}
// Adapts the shape with a single count to Five. The zeros are harmless because Five ignores its
// counts.
bool Four(_CurObjectResponse* r, void* first, void* second, unsigned, void*) { return Five(r, first, 0, second, 0, nullptr); }
bool Stations(_CurObjectResponse* r, unsigned, const unsigned char* data, unsigned size, void*)
{
    Touch(data, data ? size : 0);
    return Ack(r, nullptr);
}
bool OpenedDG(_CurObjectResponse* r, unsigned, bool, void*) { return Ack(r, nullptr); }
// Two independent arrays with their own counts: n systems of 260 bytes and m references of 8
// bytes.
bool Systems(_CurObjectResponse* r, unsigned, void* systems, unsigned n, void* refs, unsigned m, void*)
{
    Touch(static_cast<uint8_t*>(systems), systems ? 260u * n : 0);
    Touch(static_cast<uint8_t*>(refs), refs ? 8u * m : 0);
    return Ack(r, nullptr);
}
bool Bytes(_CurObjectResponse* r, unsigned char* data, unsigned size, void*)
{
    Touch(data, data ? size : 0);
    return Ack(r, nullptr);
}
// The property block has a fixed size of 500 bytes, n counts 44-byte subscriber records, and m is
// a plain byte length.
bool Full(_CurObjectResponse* r, void* p, void* abonents, unsigned n, unsigned char* data, unsigned m, void*)
{
    Touch(static_cast<uint8_t*>(p), p ? 500 : 0);
    Touch(static_cast<uint8_t*>(abonents), abonents ? 44u * n : 0);
    Touch(data, data ? m : 0);
    return Ack(r, nullptr);
}
// Used for both configuration slots of SetCallbackDG. n is the byte length of data, and the
// unsigned long is ignored.
bool Config(_CurObjectResponse* r, void* p, unsigned char* data, unsigned n, unsigned long, void*)
{
    Touch(static_cast<uint8_t*>(p), p ? 500 : 0);
    Touch(data, data ? n : 0);
    return Ack(r, nullptr);
}

// Turns a reader taking void* into the typed callback the client expects. The cast switches off
// type checking, so the number, order and passing of the parameters must be kept equal to those of
// F by hand.
template <typename F, typename G>
F As(G g)
{
    return reinterpret_cast<F>(g);
}

// Members are destroyed in reverse order, so the session, which holds the address of the client,
// goes before the client. Keep client declared first.
struct Harness {
    CESClient client;
    CESClientSession session;

    Harness()
    {
        client.SetCallbackConnect(&Connect, &g_ud);
        client.SetCallbackLogin(&Login, &g_ud);
        client.SetCallbackLogout(&Logout, &g_ud);
        client.SetCallbackNavigTV(&Text, &g_ud);
        client.SetCallbackConfigTV(&Text, &g_ud);
        client.SetCallbackConfigNS(&NameSpace, &g_ud);
        client.SetCallbackAddObjectToConfig(&Added, &g_ud);
        client.SetCallbackDeleteObjectFromConfig(&Deleted, &g_ud);
        client.SetCallbackAddSubConfigToObject(&Sub, &g_ud);
        client.SetCallbackSetCurConfig(&Current, &g_ud);
        client.SetCallbackStateObjectsChanged(&States, &g_ud);
        client.SetCallbackCloseOpenedObject(&Closed, &g_ud);
        client.SetCallbackPTCMode(&Ptc, &g_ud);
        client.SetCallbackCleareConfigTV(&Clear, &g_ud);
        client.SetCallbackNeedUpdateObject(&NeedUpdate, &g_ud);
        client.IniteCallbackCfgSet(&List, &List, &Params, &g_ud);
        client.IniteCallbackCfgDevicesList(&Devices, &g_ud);
        client.IniteCallbackGetAbonents(&Abonents, &g_ud);
        // The template argument is the extent read from the record: here 492 bytes. It has to
        // agree with the record the client hands to that slot.
        client.SetCallbackServer(&Opened, As<ServerPropertyCallback>(&Record<492>), &Ack, &g_ud);
        client.SetCallbackCOC(&Opened, &CocProperty, &Legal, &Ack, &g_ud);
        // The slots given nullptr have no reader; the two Records sizes belong to different
        // callbacks, arrangement rows of 1080 bytes and phone controllers of 672.
        client.SetCallbackWS(&Opened, As<WSStateArrangeCallback>(&Records<1080>), nullptr, nullptr, nullptr, nullptr,
                             As<PhoneControllersCallback>(&Records<672>), nullptr, nullptr,
                             As<WSDefExCallback>(&Record<700>), As<WSSoundCallback>(&Sound), &Ack, &g_ud);
        client.SetCallbackInterfaceWS(As<ConPagePaneCallback>(&Record<2328>), As<ConButtonPaneCallback>(&Record<64>),
                                      As<PhonePagePaneCallback>(&Record<3232>), &g_ud);
        client.SetCallbackRadioWS(As<WSStateArrangeCallback>(&Records<1080>), As<WSStateArrangeCallback>(&Records<1080>),
                                  As<RadioConCallback>(&Records<488>), As<RadioListenPaneCallback>(&Record<64>),
                                  As<RadioTXPaneCallback>(&Record<72>), &g_ud);
        // This call picks another overload of SetCallbackInterfaceWS than the one above, by its
        // argument types. The casts therefore choose the overload as well as the signature.
        client.SetCallbackInterfaceWS(As<ArrangePhoneLinesCallback>(&Lines), As<StatePhoneLinesCallback>(&Record<28>),
                                      &g_ud);
        client.SetCallbackListSubWS(As<ListSubWSCallback>(&SubList), &g_ud);
        client.SetCallbackSoundMessagesWS(As<SoundMessagesCallback>(&Messages), &g_ud);
        client.SetCallbackNewDefExWS(As<NewDefExCallback>(&Record<7064>), &g_ud);
        client.SetCallbackCtrl(&Opened, As<CtrlPropertyCallback>(&Record<2632>), As<CtrlTuneCallback>(&Record<7208>),
                               &Value, &Signed, As<CtrlTelephonyCallback>(&Record<28>), &Value,
                               As<CtrlInternalAbonentsCallback>(&Records<244>), &Assigned, &Ack, &g_ud);
        client.SetCallbackCtrlRadioGroup(As<CtrlRadioGroupsCallback>(&Records<252>), &g_ud);
        client.SetCallbackCtrlEndPoint(As<CtrlEndPointCallback>(&Record<244>), &g_ud);
        client.SetCallbackCtrlRadioPropertyesEx(As<CtrlRadioPropertiesCallback>(&Record<16>), &g_ud);
        client.SetCallbackFDirectory(&Opened, As<DirectoryListCallback>(&Five), &Ack, &g_ud);
        client.SetCallbackPhoneLib(&Opened, As<PhoneLibDirectoryCallback>(&Four), &Stations, &Ack, &g_ud);
        client.SetCallbackFGroup(&Opened, As<GroupListCallback>(&Five), &Ack, &g_ud);
        client.SetCallbackGroup(&Opened, As<GroupPropertyCallback>(&Four), nullptr, nullptr, nullptr, &Ack, &g_ud);
        client.SetCallbackDG(&OpenedDG, As<DGConfigCallback>(&Config), As<DGConfigCallback>(&Config), &Ack, &g_ud);
        client.SetCallbackTCPDG(As<DGPropertyCallback>(&Record<500>), As<TCPRemoteSystemsCallback>(&Systems),
                                As<TCPLocalInterfacesCallback>(&Records<20>), &Ack, &g_ud);
        client.SetCallbackQSIGDG(As<DGPropertyCallback>(&Record<500>), &Bytes, As<QSIGAbonentsCallback>(&Records<44>),
                                 As<QSIGFullConfigCallback>(&Full), &Ack, &g_ud);
        client.SetCallbackSIPDG(As<DGPropertyCallback>(&Record<500>), &Ack, &g_ud);
        client.SetCallbackIAX2DG(As<DGPropertyCallback>(&Record<500>), &Ack, &g_ud);
        client.SetCallbackFDG(&Opened, As<RemoteSystemsCallback>(&Records<260>), &Ack, &g_ud);
        // Joins the two halves: the session calls these static client functions with &client as
        // user data, and they lead on to the callbacks registered above. Without this step the
        // bytes fed to the session would not reach this client.
        session.SetCallbackCommon(&CESClient::ES_CommServConnetCallback, &CESClient::ES_CommServGetNavigCallback,
                                  &CESClient::ES_CommServGetConfigTreeCallback,
                                  &CESClient::ES_CommServGetConfigNSCallback, &CESClient::ES_CommServGetObjectCallback,
                                  nullptr, &CESClient::ES_CommServEnterCallback, &client);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and never deleted, so the registrations, and whatever client state an input
    // leaves, last for the whole process.
    static Harness* harness = new Harness();
    // The first byte picks the read size, so message boundaries fall
    // everywhere in the reads.
    size_t chunk = size > 0 ? (data[0] % 64) + 1 : 1;
    // Values from 0xF0 up replace the small chunk with one read of the whole rest; 0xEF (239)
    // still gives 239 % 64 + 1 = 48.
    if (size > 0 && data[0] >= 0xF0)
        chunk = size;
    // The first byte is used up as the chunk choice and is not part of the stream.
    size_t pos = size > 0 ? 1 : 0;
    while (pos < size) {
        const size_t n = chunk < size - pos ? chunk : size - pos;
        // A non-zero result ends this input; the remaining bytes are not offered to the session.
        if (harness->session.Consume(data + pos, n) != 0)
            break;
        pos += n;
    }
    // The harness outlives the input, so the stream is reset on each path out of the loop,
    // including the early break.
    harness->session.ResetStream();
    return 0;
}
