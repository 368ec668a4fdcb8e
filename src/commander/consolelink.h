// The console requests that the command thread sends, and how the console's
// replies find their way back to it. The bridge implements it over the
// console client's function set; tests implement it with a fake console.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "types.h"

class Commander;

// The 40-byte controller tuning record, carried as the bytes the caller gave.
constexpr size_t kTuneControllerSize = 40;
using TuneControllerBytes = std::array<uint8_t, kTuneControllerSize>;

class ConsoleLink {
public:
    virtual ~ConsoleLink() = default;

    // Makes `commander` the receiver of the edit-mode and the
    // current-configuration replies (null: nobody). The receiver's
    // OnPtcModeReply and OnSetCurConfigReply are then called on the
    // console's receive thread. The command thread calls this when it starts
    // and, with null, when it ends; the Commander outlives every reply
    // delivery because its owner closes the console client first.
    virtual void SetReplyReceiver(Commander* commander) = 0;

    // Each send returns whether the request was written; request ids are 0.
    virtual bool SendEditMode() = 0;
    virtual bool SendViewMode() = 0;
    virtual bool SendStateController(bool on, uint16_t base, uint32_t number, uint32_t type) = 0;
    virtual bool SendStateWS(bool on, uint32_t number) = 0;
    virtual bool SendStateCOC(bool on, uint32_t number) = 0;
    virtual bool SendStateDG(bool on, uint32_t number) = 0;
    virtual bool SendTuneController(uint16_t base, uint32_t number, uint32_t type, const TuneControllerBytes& tune) = 0;
    virtual bool SendConfigAsCurrent(const _GUID& guid) = 0;
};
