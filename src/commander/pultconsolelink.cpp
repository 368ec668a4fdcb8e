#include "pultconsolelink.h"

#include <cstring>

#include "commander.h"
#include "psclientextern.h"

static_assert(sizeof(_TuneController) == kTuneControllerSize, "the tuning record the commands carry");

namespace {

void OnPtcMode(_PTC_MODE_STATE* state, unsigned long, void* userData)
{
    if (userData && state) static_cast<Commander*>(userData)->OnPtcModeReply(state->code, state->editMode);
}

void OnSetCurConfig(RetCodeTypeSetCurCfg result, unsigned long, void* userData)
{
    if (userData) static_cast<Commander*>(userData)->OnSetCurConfigReply(result);
}

}  // namespace

void PultConsoleLink::SetReplyReceiver(Commander* commander)
{
    PIniteCallbackSetPTCMode(commander ? &OnPtcMode : nullptr, commander);
    PIniteCallbackMakeCurConfig(commander ? &OnSetCurConfig : nullptr, commander);
}

bool PultConsoleLink::SendEditMode() { return PSetPTCModeEdit(0); }

bool PultConsoleLink::SendViewMode() { return PSetPTCModeView(0); }

bool PultConsoleLink::SendStateController(bool on, uint16_t base, uint32_t number, uint32_t type)
{
    return on ? PSetStateOnController(base, number, type, 0) : PSetStateOffController(base, number, type, 0);
}

bool PultConsoleLink::SendStateWS(bool on, uint32_t number)
{
    return on ? PSetStateOnWS(number, 0) : PSetStateOffWS(number, 0);
}

bool PultConsoleLink::SendStateCOC(bool on, uint32_t number)
{
    return on ? PSetStateOnCOC(number, 0) : PSetStateOffCOC(number, 0);
}

bool PultConsoleLink::SendStateDG(bool on, uint32_t number)
{
    return on ? PSetStateOnDG(number, 0) : PSetStateOffDG(number, 0);
}

bool PultConsoleLink::SendTuneController(uint16_t base, uint32_t number, uint32_t type, const TuneControllerBytes& tune)
{
    _TuneController record;
    std::memcpy(&record, tune.data(), sizeof record);
    return PSetTuneController(base, number, type, &record, 0);
}

bool PultConsoleLink::SendConfigAsCurrent(const _GUID& guid) { return PSetConfigAsCurrent(guid, 0); }
