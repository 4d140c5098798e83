// The floors of the engine as the sources include each other.  A module is a
// header with its source file (foo.h and foo.cpp); module A depends on B when
// either file of A includes B's header.  The store is the ground floor and
// includes nothing of the floors above it; no loop of modules crosses two
// folders, and the editor's and the file formats' folders hold no loop at all.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the source tree from disk, turns its quoted include lines into a graph of modules, and
// checks that graph against the layering rules. ReadGraph walks these folders through ListSources
// and names the nodes with ModuleOf; Loops then finds the groups of modules that reach each other.
// The tests each build their own graph, so they share no state and can run in any order. A folder
// missing from this list is not walked, and its modules take no part in the loops.
const char* const kFolders[] = {"store", "editor", "commands", "files", "print", "tools", "control"};

// A name without a slash comes back whole, because the failed search gives the largest length.
std::string Folder(const std::string& module) { return module.substr(0, module.find('/')); }

// Every .h and .cpp below `folder` (relative to the source folder), recursively.
void ListSources(const std::string& root, const std::string& folder, std::vector<std::string>* out) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((root + "/" + folder + "/*").c_str(), &found);
    // A folder that cannot be listed adds nothing and reports nothing; SourcesAreFound is there to
    // catch an empty graph.
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would make the recursion go round without end.
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListSources(root, path, out);
        } else if ((name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) ||
                   (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0)) {
            out->push_back(path);
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Cutting at the last dot is what joins a header and its source: store/view_link.h and
// store/view_link.cpp both become store/view_link.
std::string ModuleOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

struct Graph {
    std::set<std::string> modules;
    // Targets are kept as the include line spells them, so a target need not be in modules.
    std::map<std::string, std::set<std::string>> edges;
};

Graph ReadGraph() {
    const std::string root = KV_SOURCE_DIR;
    Graph g;
    std::vector<std::string> files;
    for (const char* folder : kFolders) ListSources(root, folder, &files);
    for (const std::string& file : files) {
        std::string module = ModuleOf(file);
        // Entered before the file is opened, so a module without includes is still a node.
        g.modules.insert(module);
        FILE* f = fopen((root + "/" + file).c_str(), "r");
        if (!f) continue;
        char line[512];
        while (fgets(line, sizeof line, f)) {
            char target[256];
            // The leading blank in the format accepts indented lines, and 255 leaves room for the
            // closing zero. An include in angle brackets fails at the quote and is passed over.
            if (sscanf(line, " #include \"%255[^\"]\"", target) != 1) continue;
            std::string to = ModuleOf(target);
            // A source including its own header would otherwise be an edge from a module to
            // itself.
            if (to != module) g.edges[module].insert(to);
        }
        fclose(f);
    }
    return g;
}

// The strongly connected groups of more than one module.
std::vector<std::vector<std::string>> Loops(const Graph& g) {
    // Tarjan's algorithm: index is the order of visiting, low the smallest index known to be
    // reachable on the stack. With a and b including each other, a gets 0 and b gets 1; b then
    // sees a and its low drops to 0, so both leave the stack together when a is finished.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> loops;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        auto it = g.edges.find(v);
        if (it != g.edges.end()) {
            for (const std::string& w : it->second) {
                // A target outside the folders read has no node, so it cannot close a loop.
                if (!g.modules.count(w)) continue;
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    // A module already off the stack belongs to a finished group and must not
                    // lower this one.
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        // Nothing earlier is reachable from here, so everything above v on the stack forms one
        // group with it.
        if (low[v] == index[v]) {
            std::vector<std::string> group;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                group.push_back(w);
            } while (w != v);
            if (group.size() > 1) loops.push_back(group);
        }
    };
    for (const std::string& m : g.modules)
        if (!index.count(m)) visit(m);
    return loops;
}

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

TEST(Floors, SourcesAreFound) {
    Graph g = ReadGraph();
    EXPECT_TRUE(g.modules.count("store/view_link"));
    EXPECT_TRUE(g.modules.count("editor/editor_view_link"));
    // Indexing the map makes an empty set for a missing module, so the check fails cleanly on a
    // count of 0.
    EXPECT_TRUE(g.edges["editor/editor_view_link"].count("store/view_link"));
}

TEST(Floors, StoreIncludesNothingAboveIt) {
    Graph g = ReadGraph();
    for (const auto& [module, targets] : g.edges) {
        if (Folder(module) != "store") continue;
        for (const std::string& t : targets) {
            std::string folder = Folder(t);
            // These are the exceptions to the rule: one print header by its exact name, and
            // whatever lies in the host and tests folders.
            EXPECT_TRUE(folder == "store" || t == "print/printer_table" || folder == "host" || folder == "tests")
                << module << " includes " << t;
        }
    }
}

TEST(Floors, NoLoopCrossesAFolderOrLiesInTheEditorOrTheFiles) {
    Graph g = ReadGraph();
    for (const std::vector<std::string>& loop : Loops(g)) {
        std::set<std::string> folders;
        for (const std::string& m : loop) folders.insert(Folder(m));
        // A loop that stays inside one folder passes here; the next two checks refuse even that
        // for the editor and the file formats.
        EXPECT_EQ(1u, folders.size()) << "a loop across folders: " << Join(loop);
        EXPECT_FALSE(folders.count("editor")) << "a loop in the editor: " << Join(loop);
        EXPECT_FALSE(folders.count("files")) << "a loop in the file formats: " << Join(loop);
    }
}

}  // namespace
