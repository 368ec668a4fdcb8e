// The unit types: the 4-bit kind of a unit identifier, travelling with the
// same codes as the console server's u32 unit type, the admin server's unit
// block and the kind of the editor's add records.
#pragma once

#include <cstdint>

enum UnitType : uint8_t {
    UT_PTC = 0,                 // the server itself
    UT_Monitor = 1,
    UT_Workstation = 2,
    UT_RadioPublic = 3,
    UT_RadioIndividual = 4,
    UT_ExtSingleAbonent = 5,    // external controller, one subscriber
    UT_Phone = 6,
    UT_PhoneController = 7,
    UT_Group = 8,
    UT_COC = 9,
    UT_ATM = 10,
    UT_DocServer = 11,          // no console unit: the kind of the editor's documentation server
    UT_ExtMultiAbonent = 12,    // external controller, several subscribers
    UT_Gateway = 13,            // digital gateway
    UT_Reserved14 = 14,
    UT_Reserved15 = 15,
};

// The type bits of a unit identifier.
constexpr uint32_t kUnitTypeMask = 0x000F;
