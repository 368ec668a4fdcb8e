/*
 * Packs, classifies and orders unit identifiers. Each kind predicate hands a 16-bit set, one bit
 * per kind, to TypeIn, which tests the bit at the identifier's own kind. The number therefore
 * plays no part, and an empty identifier still answers by its kind.
 */
#include "identificator.h"

namespace {

// Kind 3, for example, becomes 0x0008; four-bit kinds always fit the 16 bits.
constexpr uint16_t Bit(UnitType t) { return static_cast<uint16_t>(1u << t); }

// Which kinds each predicate holds for.
constexpr uint16_t kPTC = Bit(UT_PTC);
constexpr uint16_t kWS = Bit(UT_Workstation);
// The sets overlap, so several predicates can hold for one identifier.
constexpr uint16_t kCon = Bit(UT_Workstation) | Bit(UT_ExtSingleAbonent) | Bit(UT_PhoneController) |
                          Bit(UT_Group) | Bit(UT_ExtMultiAbonent);
constexpr uint16_t kRadio = Bit(UT_RadioPublic) | Bit(UT_RadioIndividual);
constexpr uint16_t kController = kRadio | Bit(UT_ExtSingleAbonent) | Bit(UT_PhoneController) |
                                 Bit(UT_ExtMultiAbonent);
constexpr uint16_t kExt = Bit(UT_ExtSingleAbonent) | Bit(UT_ExtMultiAbonent);
constexpr uint16_t kPhone = Bit(UT_Phone) | Bit(UT_PhoneController);
constexpr uint16_t kGateway = Bit(UT_Gateway);
constexpr uint16_t kConfigHolder = Bit(UT_PTC) | Bit(UT_Monitor) | Bit(UT_Workstation) | Bit(UT_COC) |
                                   Bit(UT_Gateway);

// Connection class by kind.
constexpr int kTypeCon[16] = {5, 5, 0, 5, 5, 1, 3, 2, 4, 5, 5, 5, 1, 1, 5, 5};

}  // namespace

void IDENTIFICATOR::Set(UnitType type, uint16_t number)
{
    // Number 5 with kind 2 gives 0x0052. Masking first drops the high bits, so 4096 becomes 0 and
    // 4095 gives an empty identifier.
    m_value = static_cast<uint16_t>(((number & kNumberMax) << kTypeBits) | (type & kTypeMask));
}

bool IDENTIFICATOR::IsPTC() const { return TypeIn(kPTC); }
bool IDENTIFICATOR::IsWS() const { return TypeIn(kWS); }
bool IDENTIFICATOR::Is_internal() const { return TypeIn(kWS); }
bool IDENTIFICATOR::IsCon() const { return TypeIn(kCon); }
bool IDENTIFICATOR::IsRadio() const { return TypeIn(kRadio); }
bool IDENTIFICATOR::IsController() const { return TypeIn(kController); }
bool IDENTIFICATOR::IsExtSingleAbonent() const { return TypeIn(Bit(UT_ExtSingleAbonent)); }
bool IDENTIFICATOR::IsExtMultiAbonent() const { return TypeIn(Bit(UT_ExtMultiAbonent)); }
bool IDENTIFICATOR::IsExt() const { return TypeIn(kExt); }
bool IDENTIFICATOR::IsPhone() const { return TypeIn(kPhone); }
bool IDENTIFICATOR::IsGroup() const { return TypeIn(Bit(UT_Group)); }
bool IDENTIFICATOR::IsVCX() const { return TypeIn(Bit(UT_COC)); }
bool IDENTIFICATOR::IsGateway() const { return TypeIn(kGateway); }
bool IDENTIFICATOR::IsSessionApplicable() const { return TypeIn(kGateway); }
bool IDENTIFICATOR::Can_get_config() const { return TypeIn(kConfigHolder); }
bool IDENTIFICATOR::CanBeTimeServer() const { return TypeIn(kConfigHolder); }

int IDENTIFICATOR::GetTypeRadio() const
{
    switch (GetType()) {
    case UT_RadioPublic: return 0;
    case UT_RadioIndividual: return 1;
    default: return 2;
    }
}

// The kind is masked to four bits, so the index stays within the 16 entries.
int IDENTIFICATOR::GetTypeCon() const { return kTypeCon[GetType()]; }

// This order differs from that of the raw words, where the number holds the high bits: kind 1
// number 9 (0x0091) sorts before kind 2 number 1 (0x0012). The result is 0 exactly when the words
// are equal, which keeps operator< consistent with operator==.
int IDENTIFICATOR::Compare(const IDENTIFICATOR& other) const
{
    if (GetType() != other.GetType()) return GetType() < other.GetType() ? -1 : 1;
    if (GetNumber() != other.GetNumber()) return GetNumber() < other.GetNumber() ? -1 : 1;
    return 0;
}
