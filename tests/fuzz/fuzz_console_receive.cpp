// The console receive path without a socket: a byte stream from the "server"
// runs through the session's framing and route table into the client's reply
// handlers, with every callback registered so each handler goes all the way
// and reads every byte it is handed.
#include <cstddef>
#include <cstdint>

#include "psclient.h"

namespace {

// Its address goes out as the user-data pointer of each registration below. The callbacks leave
// that parameter unnamed, so the value is never read.
int g_ud;

// Reads n bytes at p one by one. A null p reads nothing whatever n is, so callers may pass the
// size of a record that is absent.
template <typename T>
void Touch(const T* p, size_t n)
{
    // Being volatile, the sink forces each read to happen; otherwise the loop could be optimised
    // away, and a bad pointer would go unnoticed.
    volatile uint8_t sink = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; p && i < n; ++i)
        sink = sink ^ b[i];
    (void)sink;
}

template <typename T>
void TouchRecords(const T* p, int count)
{
    // A zero or negative count must become 0 before the cast: -1 cast to size_t would be the
    // largest possible count.
    Touch(p, p && count > 0 ? sizeof(T) * static_cast<size_t>(count) : 0);
}

CPSClient* MakeClient()
{
    auto* c = new CPSClient();
    c->SetCallbackConnect([](int, const char* text, int n, void*) { Touch(text, size_t(n)); return true; }, &g_ud);
    c->SetCallbackLogin([](int, unsigned, _ACS_USER_PERMISSION_UTF8* p, unsigned long, void*) {
        Touch(p, sizeof *p);
        return true;
    }, &g_ud);
    c->SetCallbackLogout([](int, void*) { return true; }, &g_ud);
    c->SetCallbackNameSpace([](int, unsigned char* name, _NS_CONFIG_NODE_UTF8* nodes, int count, unsigned long,
                               void*) {
        Touch(name, kConfigNameSize);
        TouchRecords(nodes, count);
    }, &g_ud);
    c->SetCallbackDevicesState([](int, _DEVICE_STATE* r, int n, unsigned long, void*) { TouchRecords(r, n); }, &g_ud);
    c->SetCallbackDevicesNetState([](int, _NETSTATE* r, int n, void*) { TouchRecords(r, n); }, &g_ud);
    c->SetCallbackDeviceSetState([](int, unsigned, unsigned, unsigned, bool, unsigned long, void*) {}, &g_ud);
    c->SetCallbackPTCMode([](_PTC_MODE_STATE* s, unsigned long, void*) { Touch(s, sizeof *s); }, &g_ud);
    c->SetCallbackTuneController([](int, unsigned, unsigned, unsigned, _TuneController* t, unsigned long, void*) {
        Touch(t, t ? sizeof *t : 0);
    }, &g_ud);
    // Shared by the two firmware registrations below. Here count is the number of bytes at data,
    // not a number of records.
    auto firmware = [](int, MS_FW_RETCODE, unsigned, unsigned, unsigned, unsigned count, char* data, unsigned long,
                       void*) { Touch(data, data ? count : 0); };
    c->SetCallbackFirmwareInfoCtrl(firmware, &g_ud);
    c->SetCallbackFirmwareUploadCtrl(firmware, &g_ud);
    c->SetCallbackUploadFWComplete([](int, _UPLOAD_FW_RESULT* r, int n, unsigned long, void*) { TouchRecords(r, n); },
                                   &g_ud);
    c->SetCallbackListenOnUnit([](int, MS_FW_RETCODE, unsigned, unsigned, unsigned, bool, bool, unsigned long,
                                  void*) {}, &g_ud);
    // The header is dereferenced for the length, so this callback needs a non-null h even when
    // data is null.
    c->SetCallbackSoundRecieve([](int, HEADERPSOUND* h, char* data, void*) { Touch(data, h->dataLength); }, &g_ud);
    c->SetCallbackMakeRadioTest([](int, MS_FW_RETCODE, unsigned, unsigned, unsigned, bool, bool, bool, int, int,
                                   unsigned long, void*) {}, &g_ud);
    c->SetCallbackListConfigSet([](int, _CONFIG_LIST_UTF8* r, int n, unsigned long, void*) { TouchRecords(r, n); },
                                &g_ud);
    c->SetCallbackSetCurConfig([](RetCodeTypeSetCurCfg, unsigned long, void*) {}, &g_ud);
    c->SetCallbackLoadSubWS([](_CurUnitRequest* b, _ConfigNameMS_UTF8* name, _NS_CONFIG_NODE_UTF8* nodes, int n,
                               unsigned long, void*) {
        Touch(b, sizeof *b);
        Touch(name, sizeof *name);
        TouchRecords(nodes, n);
    }, &g_ud);
    c->SetCallbackOnOffDevicesByList([](int, _DEVICE_STATE_ONOFF* r, int n, unsigned long, void*) {
        TouchRecords(r, n);
    }, &g_ud);
    c->SetCallbackListConnectionsStates([](int, _TARVIK_HEADER_CONNECTIONS_TREE* h, unsigned rowBytes,
                                           _TARVIK_ONE_CONNECTIONS_TAB* rows, unsigned long, void*) {
        Touch(h, h ? sizeof *h : 0);
        // rowBytes is already the size of the rows in bytes, so it is not multiplied by the row
        // size.
        Touch(rows, rows ? rowBytes : 0);
    }, &g_ud);
    // An input of zero or one byte never enters the feeding loop, yet the session is still used
    // after it, so it has to exist beforehand.
    c->FeedForTest(nullptr, 0);   // makes the session
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made on the first input and reused for later ones, so client state that ResetStream does not
    // clear carries over between inputs.
    static CPSClient* client = MakeClient();
    // The first byte picks the read size, so message boundaries fall
    // everywhere in the reads.
    size_t chunk = size > 0 ? (data[0] % 64) + 1 : 1;
    // From 0xF0 up the rest arrives in one read. For smaller values, 0x41 (65) gives 65 % 64 + 1 =
    // 2 bytes a read.
    if (size > 0 && data[0] >= 0xF0)
        chunk = size;
    size_t pos = size > 0 ? 1 : 0;
    while (pos < size) {
        // The last read is cut to what remains: size 10 with first byte 3 gives chunk 4 and reads
        // of 4, 4 and 1 bytes.
        const size_t n = chunk < size - pos ? chunk : size - pos;
        if (client->FeedForTest(data + pos, n) != 0)
            break;
        pos += n;
    }
    // Reached after an early break too, since the same client receives the next input.
    client->Session()->ResetStream();
    return 0;
}
