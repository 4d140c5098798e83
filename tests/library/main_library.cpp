// Test program of the library as the host loads it; the tests run on a
// thread of their own (tests/common/test_thread.h says why).
#include "tests/common/test_thread.h"

namespace {

int RunTests() { return RUN_ALL_TESTS(); }

} // namespace

int main(int argc, char** argv) { return kvtest::RunOnTestThread(argc, argv, RunTests); }
