// The command thread's console link over the console client's function set,
// that is over the one process-wide console client. It holds no state: the
// client is created before the Commander starts and closed after it stopped
// (by the bridge), and closing the client ends its callbacks, so the replies
// never reach a Commander that is gone.
#pragma once

#include "consolelink.h"

class PultConsoleLink : public ConsoleLink {
public:
    // Registers the edit-mode and current-configuration replies with the
    // console client; without a client nothing is registered.
    void SetReplyReceiver(Commander* commander) override;

    bool SendEditMode() override;
    bool SendViewMode() override;
    bool SendStateController(bool on, uint16_t base, uint32_t number, uint32_t type) override;
    bool SendStateWS(bool on, uint32_t number) override;
    bool SendStateCOC(bool on, uint32_t number) override;
    bool SendStateDG(bool on, uint32_t number) override;
    bool SendTuneController(uint16_t base, uint32_t number, uint32_t type, const TuneControllerBytes& tune) override;
    bool SendConfigAsCurrent(const _GUID& guid) override;
};
