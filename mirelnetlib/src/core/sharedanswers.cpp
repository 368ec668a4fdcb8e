#include "sharedanswers.h"

#include <cstring>

namespace mirel {

LoginRead ReadLoginAnswer(const ReplyReader& r, uint64_t tailSize, LoginAnswer& out)
{
    out = LoginAnswer{};
    if (!r.Has(0, kLoginEchoHead))
        return LoginRead::NoEcho;
    const uint64_t resultAt = kLoginEchoHead + uint64_t{r.U32(4)} + r.U32(8);
    if (!r.Has(resultAt, 4 + sizeof(_ACS_USER_PERMISSION_UTF8) + tailSize))
        return LoginRead::Truncated;
    out.result = r.U32(resultAt);
    out.permission = r.At<_ACS_USER_PERMISSION_UTF8>(resultAt + 4);
    out.tailOffset = resultAt + 4 + sizeof(_ACS_USER_PERMISSION_UTF8);
    return LoginRead::Ok;
}

_PTC_MODE_STATE ReadPtcState(const ReplyReader& r, uint64_t echoSize)
{
    _PTC_MODE_STATE state{};
    if (r.valid && r.header.payloadLength() == r.size && r.size == echoSize + sizeof state)
        std::memcpy(&state, r.payload + echoSize, sizeof state);
    else
        state.code = kPtcNoState;
    return state;
}

UnitSwitch UnitSwitchOf(const _CurUnitRequest& block)
{
    UnitSwitch s;
    s.unitType = block.unitType;
    s.unitNumber = block.unitNumber;
    s.base = block.value2;
    s.on = (block.value1 & 1) != 0;
    return s;
}

RecordRun RecordsAfter(const ReplyReader& r, uint64_t offset, uint64_t recordSize)
{
    RecordRun run;
    if (!r.Has(offset, 0))
        return run;
    run.count = (r.size - offset) / recordSize;
    if (run.count > 0)
        run.first = r.payload + offset;
    return run;
}

int64_t WholeRecords(uint64_t bytes, uint64_t recordSize)
{
    return bytes % recordSize == 0 ? static_cast<int64_t>(bytes / recordSize) : -1;
}

int ClampCount(uint64_t n)
{
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

}  // namespace mirel
