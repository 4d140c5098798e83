// Paths under the source tree, for tests that read the fixtures of
// tests/data and the bundled samples.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// The Windows path of a file or folder given relative to the source root.
inline std::string SourcePath(const std::string& relative) {
    std::string here = __FILE__;   // .../tests/common/source_path.h
    for (char& c : here)
        if (c == '/') c = '\\';
    size_t cut = here.rfind("\\tests\\common\\");
    std::string root = cut == std::string::npos ? std::string(".") : here.substr(0, cut);
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string rel = relative;
    for (char& c : rel)
        if (c == '/') c = '\\';
    return root + "\\" + rel;
}

// A file's whole bytes (empty when it cannot be read).
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
