// The application reaches all three roles from one translation unit: their
// function sets, callback types and records must meet without a clash.
#include <gtest/gtest.h>

#include "asclientextern.h"
#include "esclientextern.h"
#include "psclientextern.h"

TEST(EditorRoles, TheThreeFunctionSetsMeetInOneUnit)
{
    ConnectCallback connect = nullptr;
    EXPECT_EQ(EIniteCallbackConnect(connect, nullptr), 0);
}
