// The RTF filter's own reader run on a file, for tests whose headers cannot
// sit beside the filter tests' helpers: the notifications it raised, as the
// filter tests describe them, and its answer.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct FilterReading {
    LRESULT result = -1;
    std::vector<UINT> codes;
    std::vector<std::string> lines;
};
FilterReading ReadWithFilter(const std::string& path);
