// Helpers of the native document tests: the records of a native file, and a
// field-by-field view of an editor's whole document to compare round trips.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "tests/editor/editor_fixture.h"

// The Windows path of a folder of the source tree.
inline std::string LxdSourceFolder(const char* relative) {
    std::string here = __FILE__;
    for (char& c : here)
        if (c == '/') c = '\\';
    // Searching from the end keeps a parent folder with the same names from cutting the path
    // short. A path that starts directly with tests has no leading separator, is not matched, and
    // falls back to the working directory.
    size_t cut = here.rfind("\\tests\\files\\");
    std::string root = cut == std::string::npos ? std::string(".") : here.substr(0, cut);
    // A leading backslash means a Unix path from a cross build; Wine maps the Unix root to drive
    // Z: by default.
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string rel = relative;
    for (char& c : rel)
        if (c == '/') c = '\\';
    return root + "\\" + rel;
}

// One record without its 4-byte header. data is raw bytes and may hold zeros, so its length is
// data.size().
struct LxdRecord {
    uint16_t tag;
    std::string data;
};

// Returns "<missing>" when the file cannot be opened, which differs from the empty string of an
// empty file. ParseRecords finds no record in that text and reports it as incomplete.
inline std::string ReadFileBytes(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buffer[65536];
    // At the end of a file ReadFile succeeds with a count of 0, so the loop has to test the count
    // as well as the result.
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    CloseHandle(f);
    return out;
}

// The records of a file; *complete is false when the bytes end inside one.
inline std::vector<LxdRecord> ParseRecords(const std::string& bytes, bool* complete = nullptr) {
    std::vector<LxdRecord> out;
    size_t at = 0;
    bool whole = true;
    while (at < bytes.size()) {
        // A header takes 4 bytes, a 16-bit tag and a 16-bit length; 1 to 3 bytes left over mean a
        // cut file.
        if (bytes.size() - at < 4) {
            whole = false;
            break;
        }
        uint16_t tag, length;
        memcpy(&tag, bytes.data() + at, 2);
        memcpy(&length, bytes.data() + at + 2, 2);
        // The check above ensures that at least 4 bytes remain, so the subtraction cannot wrap.
        // With 10 bytes left a length of 6 just fits, and 7 ends the parse.
        if (bytes.size() - at - 4 < length) {
            whole = false;
            break;
        }
        out.push_back({tag, bytes.substr(at + 4, length)});
        // The step is at least 4, so a record of length 0 still moves the loop on.
        at += 4 + length;
    }
    // Records before a cut are returned all the same. Empty input counts as complete, with no
    // records.
    if (complete) *complete = whole;
    return out;
}

// Reads a T at any byte offset, aligned or not. If it does not fit in the data the result is zero,
// so a test that must tell a short record from a stored zero has to check the size itself.
template <class T>
T At(const std::string& data, size_t offset) {
    T v{};
    if (offset + sizeof v <= data.size()) memcpy(&v, data.data() + offset, sizeof v);
    return v;
}

inline std::string Hex(const void* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep the shift below from giving a negative index for values of 128 and up;
    // 0x9C becomes "9C".
    auto b = (const uint8_t*)p;
    for (size_t i = 0; i < n; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

// The whole document as lines of text, one fact per line, so that a
// mismatch shows where two documents differ.
inline std::string DescribeDocument(HWND editor, bool withPageSetup = true) {
    std::ostringstream o;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    FontTable* fonts = ts->fontTable;
    // Describes a font by its contents and not by its index, so two documents whose font tables
    // are ordered differently still compare equal. An entry that cannot be found gives an empty
    // string.
    auto fontText = [&](int16_t index) {
        std::ostringstream f;
        if (fonts && fonts->LockEntries()) {
            if (FontTableEntry* e = fonts->Entry((uint16_t)index)) {
                char name[LF_FACESIZE] = {};
                GetAtomNameA(e->face, name, sizeof name);
                f << name << "/" << e->size << "/" << (int)e->style;
                if (auto rec = (FontRecord*)BlockLock(heap, e->record)) {
                    for (int h = 0; h < 2; ++h) {
                        const LOGFONTA& lf = rec->half[h].lf;
                        f << (h ? " printer " : " screen ") << lf.lfHeight << "," << lf.lfWidth << ","
                          << lf.lfWeight << "," << (int)lf.lfItalic << (int)lf.lfUnderline << (int)lf.lfStrikeOut
                          << "," << (int)lf.lfCharSet << "," << (int)lf.lfPitchAndFamily << "," << lf.lfFaceName;
                    }
                    f << " explicit screen " << rec->screenUnadjusted;
                    BlockUnlock(heap, e->record);
                }
            }
            fonts->UnlockEntries();
        }
        return f.str();
    };
    // Passing false leaves out the document info and the colour table as well as the page
    // measures.
    if (withPageSetup) {
        o << "units " << inst->unitsPerInch << " margins " << inst->leftMarginUnits << " " << inst->topMarginUnits
          << " text " << inst->textWidthUnits << " x " << inst->textHeightUnits << " tab " << inst->defTabWidthUnits
          << " px " << inst->leftMarginPx << " " << inst->topMarginPx << " " << inst->defTabWidthPx;
        // A text size of 0 units follows the view: its pixels are the view's.
        if (inst->textWidthUnits) o << " width " << inst->textWidthPx;
        if (inst->textHeightUnits) o << " height " << inst->textHeightPx;
        o << "\n";
        auto info = [&](unsigned i) -> BlockHandle {
            switch (i) {
            case 6: return (BlockHandle)(uintptr_t)inst->creationStamp;
            case 7: return 0;  // the revision time is the save's own stamp
            case 8: return inst->docInfo[6];
            default: return inst->docInfo[i];
            }
        };
        for (unsigned i = 0; i < 9; ++i) {
            BlockHandle h = info(i);
            const char* p = h ? (const char*)BlockLock(heap, h) : nullptr;
            o << "info " << i << " " << (p ? p : "<none>") << "\n";
            if (p) BlockUnlock(heap, h);
        }
        o << "colours";
        // The switch back to decimal matters: std::hex stays set on the stream and would change
        // the later numbers.
        for (unsigned i = 0; i < inst->colorCount; ++i) o << " " << std::hex << ts->colorTable[i] << std::dec;
        o << "\n";
    }
    uint32_t fieldCount = FieldEntryCount(ts, inst.get());
    // Starts at 1, so index 0 is not part of the description.
    for (uint32_t i = 1; i < fieldCount; ++i) {
        uint16_t id = FieldIdByIndex(ts, inst.get(), nullptr, i);
        BlockHandle d = FieldDataHandle(ts, inst.get(), id), n = FieldNameHandle(ts, inst.get(), id);
        const char* dp = d ? (const char*)BlockLock(heap, d) : nullptr;
        const char* np = n ? (const char*)BlockLock(heap, n) : nullptr;
        o << "field " << id << " data " << (dp ? dp : "<none>") << " name " << (np ? np : "<none>") << "\n";
        if (dp) BlockUnlock(heap, d);
        if (np) BlockUnlock(heap, n);
    }
    TextLine last;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &last)) return "no document";
    BlockRef ref = {last.nextBlock, last.nextOffset};
    // Bounds the walk in case the ring of lines never reaches the last one.
    for (int number = 0; number < 200000; ++number) {
        TextLine l;
        if (!LoadLineCopy(ts, heap, inst.get(), ref, &l)) break;
        std::string text;
        if (l.text && l.UsedLen) {
            auto p = (const char*)BlockLock(heap, l.text);
            if (p) text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        o << "line " << number << " flags " << std::hex << l.flags << std::dec << " kind " << (int)l.kind
          << " text [" << text << "]\n";
        if ((l.flags & LineHasRuler) && l.rulerList) {
            auto r = (const RulerList*)BlockLock(heap, l.rulerList);
            // The size follows the list's own count, so bytes of the block beyond the list do not
            // enter the comparison.
            if (r) o << "  tabs " << Hex(r, RulerListBytes(r->count)) << "\n";
            BlockUnlock(heap, l.rulerList);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        for (int guard = 0; ro && guard < 100000; ++guard) {
            StyleRun* rp = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!rp) break;
            // Copied because other blocks are locked and fonts looked up before the links are read
            // at the end of the loop.
            StyleRun run = *rp;
            o << "  run " << run.type << " len " << run.wStyleLen;
            if (run.type < RunLineDrawing) {
                o << " style " << (int)run.style << " colour " << (int)run.color << " font " << fontText(run.font);
            } else if (run.type == RunPicture && run.object) {
                if (auto pic = (const PictureObject*)BlockLock(heap, run.object)) {
                    PictureObject copy = *pic;
                    BlockUnlock(heap, run.object);
                    o << " picture " << fontText(copy.font);
                    std::string bits;
                    if (copy.metafile) {
                        // The first call, without a buffer, only asks for the size; the second
                        // fills the string.
                        UINT m = GetMetaFileBitsEx((HMETAFILE)(uintptr_t)copy.metafile, 0, nullptr);
                        bits.resize(m);
                        GetMetaFileBitsEx((HMETAFILE)(uintptr_t)copy.metafile, m, &bits[0]);
                        o << " metafile";
                    } else if (copy.dib) {
                        HGLOBAL dib = (HGLOBAL)(uintptr_t)copy.dib;
                        auto p = (const char*)GlobalLock(dib);
                        if (p) bits.assign(p, GlobalSize(dib));
                        GlobalUnlock(dib);
                        o << " dib";
                    }
                    // Handles and font indexes can differ between two equal documents, so they are
                    // zeroed in the copy before it is printed as hex. The font text and the
                    // picture's bytes stand in for them.
                    copy.dib = copy.metafile = 0;
                    copy.font = 0;
                    // A size and a hash keep the line short. The hash serves to compare
                    // descriptions made by the same program, not as a value to store.
                    o << " head " << Hex(&copy, sizeof copy) << " bytes " << bits.size() << " "
                      << std::hash<std::string>()(bits);
                }
            } else if (run.object) {
                uint32_t cap = BlockCapacity(heap, run.object);
                if (auto f = (const FieldObject*)BlockLock(heap, run.object)) {
                    FieldObject head = *f;
                    // A text length that would run past the block's capacity is taken as 0, so the
                    // read below stays inside the block.
                    uint32_t n = head.textLen + sizeof head <= cap ? head.textLen : 0;
                    // The first 10 bytes are printed raw, the font through fontText, and the text
                    // from directly behind the FieldObject header.
                    o << " object " << Hex(f, 10) << " font " << fontText(head.font) << " text ["
                      << std::string((const char*)(f + 1), n) << "]";
                    BlockUnlock(heap, run.object);
                }
            }
            o << "\n";
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        // As the last line links back to the first, the walk must stop here, after the line's runs
        // are written.
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{l.nextBlock, l.nextOffset};
    }
    PoolCacheRelease(ts, heap);
    return o.str();
}
