// Test program start: the library's classes are registered with this program
// as their module, as the DLL's entry point does at load; the tests run on a
// thread of their own (tests/common/test_thread.h says why).
#include "tests/common/test_thread.h"
#include "control/library.h"

namespace {

int RunTests()
{
    ZIZ_LibInit(GetModuleHandleA(nullptr));
    int rc = RUN_ALL_TESTS();
    ZIZ_LibTerm();
    return rc;
}

} // namespace

int main(int argc, char** argv) { return kvtest::RunOnTestThread(argc, argv, RunTests); }
