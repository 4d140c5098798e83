// Test program start: the library's classes are registered with this program
// as their module, as the DLL's entry point does at load.
#include <gtest/gtest.h>
#include "control/library.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ZIZ_LibInit(GetModuleHandleA(nullptr));
    int rc = RUN_ALL_TESTS();
    ZIZ_LibTerm();
    return rc;
}
