// The metrics and advances each font entry of a loaded RTF file holds, screen
// and printer: an entry made after fonts of the same face and size in other
// styles holds what the same entry holds when it is the only font of its
// face and size in the file.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include "editor/message_table.h"
#include "store/font_table.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Both halves of a record, as bytes: metrics, LOGFONT and the 256 advances.
using Halves = std::string;

// Every entry of the editor's table by "face/size/style".
std::map<std::string, Halves> EntryHalves(HWND editor) {
    std::map<std::string, Halves> out;
    InstanceView inst(editor);
    FontTable* fonts = inst.get() ? inst->store.fontTable : nullptr;
    if (!fonts || !fonts->LockEntries()) return out;
    std::map<uint16_t, std::string> keys;
    for (int i = 0; i < fonts->count; ++i) {
        FontTableEntry* e = fonts->Entry((uint16_t)i);
        char face[LF_FACESIZE] = {};
        if (e) GetAtomNameA(e->face, face, sizeof face);
        if (e) keys[(uint16_t)i] = std::string(face) + "/" + std::to_string(e->size) + "/" + std::to_string(e->style);
    }
    fonts->UnlockEntries();
    for (auto& [index, key] : keys) {
        if (out.count(key)) continue;
        if (FontRecord* r = fonts->LockRecord(index)) {
            Halves h;
            for (int half = 0; half < 2; ++half) {
                h.append((const char*)&r->half[half].tm, sizeof r->half[half].tm);
                h.append((const char*)&r->half[half].lf, sizeof r->half[half].lf);
                h.append((const char*)r->half[half].widths, sizeof r->half[half].widths);
            }
            fonts->UnlockRecord(index);
            out[key] = h;
        }
    }
    return out;
}

std::map<std::string, Halves> LoadedHalves(const std::string& body) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                      "{\\f2\\fmodern Courier New;}}" +
                      body + "\\par}";
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    std::map<std::string, Halves> out;
    if (!editor) return out;
    std::string path = TempPath("fontwidths", "doc.rtf");
    WriteBytes(path, rtf);
    EXPECT_EQ(1, CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
    out = EntryHalves(editor);
    ExpectSound(editor);
    DestroyWindow(editor);
    DeleteFileA(path.c_str());
    return out;
}

TEST(RtfFontWidths, AnEntryAfterOtherStylesOfItsFaceAndSizeHoldsWhatItHoldsAlone) {
    struct Case {
        const char* name;
        const char* before;  // runs of the same face and size in other styles
        const char* run;     // the run whose entry is compared
    };
    // Underline and strike-through after the plain font and after each
    // other, bold and italic after their underlined or plain forms, at a
    // size where the screen's Courier metrics are set by hand and at others.
    const Case cases[] = {
        {"underline after plain", "\\f0\\fs20 a ", "{\\ul b}"},
        {"plain after underline", "\\f0\\fs20 {\\ul a} ", "b"},
        {"strike after underline", "\\f1\\fs28 {\\ul a} ", "{\\strike b}"},
        {"underline and strike after plain", "\\f1\\fs28 a ", "{\\ul\\strike b}"},
        {"bold after underline", "\\f0\\fs24 {\\ul a} ", "{\\b b}"},
        {"bold underline after bold and plain", "\\f0\\fs24 a {\\b a} ", "{\\b\\ul b}"},
        {"italic underline after underline", "\\f1\\fs20 {\\ul a} ", "{\\i\\ul b}"},
        {"Courier 12 underline after plain", "\\f2\\fs24 a ", "{\\ul b}"},
        {"Courier 12 plain after strike", "\\f2\\fs24 {\\strike a} ", "b"},
        {"Courier 10 bold italic strike after bold italic", "\\f2\\fs20 {\\b\\i a} ", "{\\b\\i\\strike b}"},
        {"another size is another font", "\\f0\\fs20 a ", "\\fs22 {\\ul b}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string prefix = c.before;
        std::string fontWords = prefix.substr(0, prefix.find(' '));
        std::map<std::string, Halves> alone = LoadedHalves(fontWords + " " + c.run);
        std::map<std::string, Halves> after = LoadedHalves(prefix + c.run);
        ASSERT_FALSE(alone.empty());
        // Every entry of the lone load is in the other, holding the same.
        for (auto& [key, halves] : alone) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(after.count(key));
            EXPECT_TRUE(after[key] == halves);
        }
        EXPECT_GT(after.size(), alone.size() - 1);
    }
}

}  // namespace
