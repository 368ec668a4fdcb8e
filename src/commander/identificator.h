// The 16-bit address of a console unit: the unit kind in bits 0..3, the unit
// number in bits 4..15. Number 4095 marks an empty identifier whatever the
// kind (the network library's UnitType).
#pragma once

#include <cstdint>

#include "unittypes.h"

class IDENTIFICATOR {
public:
    static constexpr uint16_t kTypeBits = 4;
    static constexpr uint16_t kTypeMask = kUnitTypeMask;
    static constexpr uint16_t kNumberMax = 0x0FFF;
    static constexpr uint16_t kEmptyNumber = kNumberMax;

    // An identifier that addresses no unit until it is set.
    IDENTIFICATOR() { SetEmpty(); }
    explicit IDENTIFICATOR(uint16_t value) : m_value(value) {}
    // The number is cut to its 12 bits.
    IDENTIFICATOR(UnitType type, uint16_t number) { Set(type, number); }

    uint16_t GetValue() const { return m_value; }
    UnitType GetType() const { return static_cast<UnitType>(m_value & kTypeMask); }
    uint16_t GetNumber() const { return static_cast<uint16_t>(m_value >> kTypeBits); }
    void Set(UnitType type, uint16_t number);
    void SetType(UnitType type) { Set(type, GetNumber()); }
    void SetNumber(uint16_t number) { Set(GetType(), number); }

    void SetEmpty() { Set(UT_PTC, kEmptyNumber); }   // 0xFFF0
    void SetDefault() { m_value = 0; }
    bool IsEmpty() const { return GetNumber() == kEmptyNumber; }

    // Tests of the kind only.
    bool IsPTC() const;
    bool IsWS() const;
    bool Is_internal() const;
    bool IsCon() const;
    bool IsRadio() const;
    bool IsController() const;
    bool IsExtSingleAbonent() const;
    bool IsExtMultiAbonent() const;
    bool IsExt() const;
    bool IsPhone() const;
    bool IsGroup() const;
    bool IsVCX() const;
    bool IsGateway() const;
    bool IsSessionApplicable() const;
    bool Can_get_config() const;
    bool CanBeTimeServer() const;

    // 0 public radio, 1 individual radio, 2 anything else.
    int GetTypeRadio() const;
    // The connection class of the kind: 0 workstation, 1 external controller
    // or gateway, 2 phone controller, 3 phone, 4 group, 5 none.
    int GetTypeCon() const;

    // -1, 0 or 1: the kind decides first, then the number.
    int Compare(const IDENTIFICATOR& other) const;
    bool operator==(const IDENTIFICATOR& other) const { return m_value == other.m_value; }
    bool operator!=(const IDENTIFICATOR& other) const { return m_value != other.m_value; }
    bool operator<(const IDENTIFICATOR& other) const { return Compare(other) < 0; }

private:
    bool TypeIn(uint16_t typeMask) const { return (typeMask >> GetType()) & 1u; }

    uint16_t m_value = 0;
};

static_assert(sizeof(IDENTIFICATOR) == 2, "an identifier is one 16-bit word");
