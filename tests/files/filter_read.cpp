// Reading a file with the RTF filter, through the filter tests' harness.
#include "tests/files/filter_read.h"
#include "tests/files/rtf_test_util.h"

FilterReading ReadWithFilter(const std::string& path) {
    FilterHarness h;
    FilterReading out;
    out.result = h.ImportFile(path);
    for (const RtfEvent& e : h.events) {
        out.codes.push_back(e.code);
        out.lines.push_back(e.line);
    }
    return out;
}
