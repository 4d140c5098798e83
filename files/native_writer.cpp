// The native document writer.
#include "files/native_writer.h"
#include <string.h>
#include <string>
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/view_settings.h"
#include "files/doc_stream.h"
#include "files/native_records.h"
#include "print/printer_table.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// Writes a document as a flat run of tagged records, to a file or a new memory block.
// SaveNativeFile drives it: header, resolutions, units, page set-up, information strings, fonts,
// colours, fields and panes, then the lines and an end record. All output passes through Out,
// whose failed flag, once set, turns later writes into nothing, so failure is judged once at the
// end. WriteLongRecord splits data too long for a 16-bit length. The line count in the header is a
// forecast, corrected at the end if fewer lines were written. A newly created file takes its final
// name only after a clean close.
constexpr uint16_t kBufferSize = 4096;
// Bounds the walk along a line's runs, so a chain that leads back into itself still ends.
constexpr uint32_t kMaxChain = 0x10000;

// The instance's slot of information string i (0 title to 8 print time).
BlockHandle InfoString(EditInstance* inst, unsigned i) {
    switch (i) {
    // Strings 6 and 7 are kept in fields of their own, outside docInfo, and 8 has a named slot.
    // Other numbers index docInfo directly, so i must stay below 9.
    case 6: return (BlockHandle)(uintptr_t)inst->creationStamp;
    case 7: return (BlockHandle)(uintptr_t)inst->saveStamp;
    case 8: return inst->docInfo[kDocInfoPrintTime];
    default: return inst->docInfo[i];
    }
}

// The writer's stream; the first failed write makes the whole save fail.
struct Out {
    DocStream s;
    bool failed = false;
    // DocStreamWrite is given at most 0x8000 bytes at a time: 100000 bytes go out as three pieces
    // of 32768 and one of 1696. After a failure nothing more is written, so callers may carry on
    // and test failed later.
    void Bytes(const void* p, uint32_t n) {
        const uint8_t* b = (const uint8_t*)p;
        while (!failed && n) {
            uint16_t piece = n > 0x8000 ? 0x8000 : (uint16_t)n;
            if (!DocStreamWrite(&s, b, piece)) failed = true;
            b += piece;
            n -= piece;
        }
    }
    // The caller must follow this with exactly length bytes. One byte more or less and a reader
    // takes data for the next record head.
    void Head(uint16_t tag, uint16_t length) {
        NativeRecordHead h = {tag, length};
        Bytes(&h, sizeof h);
    }
    void Record(uint16_t tag, const void* data, uint16_t length) {
        Head(tag, length);
        Bytes(data, length);
    }
};

// The size is passed separately because a LOGFONT holds only a pixel height. The long fields are
// cut to 16 bits.
void FontForm(const LOGFONTA& lf, int16_t size, NativeFontForm* out) {
    out->size = size;
    out->height = (int16_t)lf.lfHeight;
    out->width = (int16_t)lf.lfWidth;
    out->escapement = (int16_t)lf.lfEscapement;
    out->orientation = (int16_t)lf.lfOrientation;
    out->weight = (int16_t)lf.lfWeight;
    // Copies 40 bytes in one go, from lfItalic across the neighbouring members to the end of the
    // face name. The layout asserts beside NativeFontForm guard this.
    memcpy(out->rest, &lf.lfItalic, sizeof out->rest);
}

void WriteFonts(Out& o, TextStore* ts) {
    FontTable* fonts = ts->fontTable;
    FontTableEntry* entries = fonts ? fonts->LockEntries() : nullptr;
    uint16_t count = entries && fonts->count > 0 ? (uint16_t)fonts->count : 0;
    // Written even when the count is 0. The reader accepts font records only after it and only up
    // to this number.
    o.Record(NT_FONTCOUNT, &count, 2);
    for (uint16_t i = 0; i < count && !o.failed; ++i) {
        FontTableEntry e = *fonts->Entry(i);
        FontRecord* r = e.record ? (FontRecord*)BlockLock(fonts->heap, e.record) : nullptr;
        NativePrinterFont pf = {};
        if (r) {
            // The screen form must precede the printer form of the same font, since the reader
            // moves to its next slot at the printer record.
            if (r->screenUnadjusted) {
                NativeFontForm sf;
                FontForm(r->half[kFontScreen].lf, e.size, &sf);
                o.Record(NT_SCREENFONT, &sf, sizeof sf);
            }
            FontForm(r->half[kFontPrinter].lf, e.size, &pf.form);
            BlockUnlock(fonts->heap, e.record);
        } else {
            // With no font record only the size, face and style are known. The height stays 0, and
            // the reader works one out from the size.
            pf.form.size = e.size;
            // rest begins at lfItalic, so the face name starts at byte 8 of it and its 32 bytes
            // reach exactly to the end.
            GetAtomNameA(e.face, (char*)pf.form.rest + offsetof(LOGFONTA, lfFaceName) -
                                     offsetof(LOGFONTA, lfItalic), LF_FACESIZE);
        }
        pf.style = e.style;
        o.Record(NT_PRINTERFONT, &pf, sizeof pf);
    }
    if (entries) fonts->UnlockEntries();
}

// A zero-terminated heap text, never read past its block; false for none.
bool HeapText(PagedHeap* heap, BlockHandle h, std::string* out) {
    // Cleared first, so that a false result also leaves an empty string. An existing but empty
    // text gives true.
    out->clear();
    if (!h) return false;
    uint32_t capacity = BlockCapacity(heap, h);
    auto p = (const char*)BlockLock(heap, h);
    if (!p) return false;
    out->assign(p, strnlen(p, capacity));
    BlockUnlock(heap, h);
    return true;
}

void WriteFields(Out& o, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint32_t count = FieldEntryCount(ts, inst);
    // Starts at 1: the entry at index 0 is not written.
    for (uint32_t i = 1; i < count && !o.failed; ++i) {
        uint16_t id = FieldIdByIndex(ts, inst, nullptr, i);
        std::string data, name;
        HeapText(heap, FieldDataHandle(ts, inst, id), &data);
        bool named = HeapText(heap, FieldNameHandle(ts, inst, id), &name) && !name.empty();
        // Leaves room for the entry and the ending zero, so that the length still fits 16 bits.
        // The name is cut likewise for its id and zero.
        if (data.size() > 0xFFFF - 11) data.resize(0xFFFF - 11);
        if (name.size() > 0xFFFF - 3) name.resize(0xFFFF - 3);
        // The entry's two handles mean nothing in a file: they are written as
        // 0, so that saving the same document twice gives the same bytes.
        FieldTableEntry entry = {id, 0, 0};
        o.Head(NT_FIELDDATA, (uint16_t)(sizeof entry + data.size() + 1));
        o.Bytes(&entry, sizeof entry);
        o.Bytes(data.c_str(), (uint32_t)data.size() + 1);
        // A name of 5 letters gives length 8: the id, the letters and a zero. An unnamed field
        // still gets its record, with the id alone and length 2.
        o.Head(NT_FIELDNAME, (uint16_t)(named ? 2 + name.size() + 1 : 2));
        o.Bytes(&id, 2);
        if (named) o.Bytes(name.c_str(), (uint32_t)name.size() + 1);
    }
}

void WritePane(Out& o, HWND pane, uint16_t whole, uint16_t piece) {
    if (!pane || !IsWindow(pane)) return;
    HGLOBAL block = nullptr;
    // The pane saves itself into a global block, which from then on is freed here. If it gives
    // none, the record is left out and the save goes on.
    if (!SendMessageA(pane, LX_SAVENATIVEFILE2, 0, (LPARAM)&block) || !block) return;
    // Asked after the save message, because the size of a global block may be rounded up beyond
    // its content. The answer is then held to the block's size.
    uint32_t n = (uint32_t)SendMessageA(pane, LX_GETSAVEVALUE, 0, 0);
    if (n > GlobalSize(block)) n = (uint32_t)GlobalSize(block);
    if (void* p = GlobalLock(block)) {
        // The count n goes in front of the data as a 4-byte head. The reader relies on it when the
        // record is split.
        if (!WriteLongRecord(&o.s, p, n + 4, &n, 4, whole, piece)) o.failed = true;
        GlobalUnlock(block);
    }
    GlobalFree(block);
}

void WritePicture(Out& o, PagedHeap* heap, BlockHandle object) {
    auto p = object ? (const PictureObject*)BlockLock(heap, object) : nullptr;
    if (!p) return;
    NativePictureHead head;
    // The handles are set to 0 in this copy, so the picture object in the document keeps its own.
    head.picture = *p;
    BlockUnlock(heap, object);
    // The handles are the reader's to replace: the file holds 0 for them.
    uint32_t dibHandle = head.picture.dib, metafileHandle = head.picture.metafile;
    head.picture.dib = head.picture.metafile = 0;
    // A metafile takes precedence over a bitmap. A picture with neither gets no record.
    if (metafileHandle) {
        HMETAFILE mf = (HMETAFILE)(uintptr_t)metafileHandle;
        // The first call only asks for the size; the second fetches the bits and must deliver the
        // same number.
        UINT m = GetMetaFileBitsEx(mf, 0, nullptr);
        if (!m) return;
        HGLOBAL tmp = GlobalAlloc(GMEM_MOVEABLE, m);
        void* bits = tmp ? GlobalLock(tmp) : nullptr;
        if (bits && GetMetaFileBitsEx(mf, m, bits) == m) {
            head.size = m;
            if (!WriteLongRecord(&o.s, bits, m + sizeof head, &head, sizeof head, NT_METAFILE, NT_METAFILESPLIT))
                o.failed = true;
        }
        if (bits) GlobalUnlock(tmp);
        if (tmp) GlobalFree(tmp);
    } else if (dibHandle) {
        HGLOBAL dib = (HGLOBAL)(uintptr_t)dibHandle;
        uint32_t have = (uint32_t)GlobalSize(dib);
        auto bits = (const BITMAPINFOHEADER*)GlobalLock(dib);
        if (!bits) return;
        if (have >= sizeof(BITMAPINFOHEADER) && bits->biSize >= sizeof(BITMAPINFOHEADER)) {
            // biSizeImage may be 0 for uncompressed bitmaps, in which case the size is computed
            // from the header.
            uint32_t image = bits->biSizeImage ? bits->biSizeImage : DibImageBytes(bits);
            // The sum is made in 64 bits so that it cannot wrap, then cut to the bytes the block
            // really has.
            uint64_t d = (uint64_t)bits->biSize + DibPaletteSize(bits) + image;
            if (d > have) d = have;
            // For a bitmap this is the size of its header, not the byte count a metafile has here.
            head.size = bits->biSize;
            if (!WriteLongRecord(&o.s, bits, (uint32_t)d + sizeof head, &head, sizeof head, NT_DIB, NT_DIBSPLIT))
                o.failed = true;
        }
        GlobalUnlock(dib);
    }
}

// The records of one line. *shared holds the tab list written last (empty
// once a line without one ended the sharing). Every line holds its own copy
// of its list, so lines share a list when their lists are equal.
void WriteLine(Out& o, TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& line, bool last,
               std::string* shared) {
    // Kinds 0 and 2 get no numbering record. For the others it comes before the line record, with
    // the level first and the kind second.
    if (line.kind != 0 && line.kind != 2) {
        uint8_t lk[2] = {line.level, line.kind};
        std::string attached;
        if ((line.flags & LineHasParaText) && line.paraText) {
            uint32_t cap = BlockCapacity(heap, line.paraText);
            if (auto p = (const uint8_t*)BlockLock(heap, line.paraText)) {
                uint32_t a = 0;
                if (cap >= 4) memcpy(&a, p, 4);
                // The block starts with 4 bytes whose low 16 bits give the text length. That
                // length is cut to what the block holds: 30 claimed in a 20-byte block gives 16.
                a &= 0xFFFF;
                if (a > cap - 4) a = cap >= 4 ? cap - 4 : 0;
                if (a > 0xFFFF - 2) a = 0xFFFF - 2;
                attached.assign((const char*)p + 4, a);
                BlockUnlock(heap, line.paraText);
            }
        }
        o.Head(NT_NUMBERING, (uint16_t)(2 + attached.size()));
        o.Bytes(lk, 2);
        o.Bytes(attached.data(), (uint32_t)attached.size());
    }
    uint16_t t = line.UsedLen;
    // The last line of the document is written one byte shorter than its UsedLen. The test for 0
    // stops the length from wrapping to 65535.
    if (last && t) --t;
    // The flags take 2 of the 65535 bytes a record may have, which leaves 0xFFFD for the text.
    o.Head(NT_LINE, (uint16_t)(2 + (t > 0xFFFD ? 0xFFFD : t)));
    o.Bytes(&line.flags, 2);
    if (t && line.text) {
        if (auto p = (const uint8_t*)BlockLock(heap, line.text)) {
            o.Bytes(p, t > 0xFFFD ? 0xFFFD : t);
            BlockUnlock(heap, line.text);
        } else {
            // The record head has already promised the text, so the stream can no longer be valid
            // and the save has to fail.
            o.failed = true;
        }
    }
    uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
    for (uint32_t guard = 0; ro && guard < kMaxChain && !o.failed; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        // Works on a copy: the link to the next run is taken from it after the object writers have
        // run. An offset of 0 ends the chain.
        StyleRun run = *rp;
        if (run.type < RunLineDrawing) {
            NativeTextRun r = {run.type, run.wStyleLen, run.style, run.color, run.font};
            o.Record(NT_TEXTRUN, &r, sizeof r);
        } else if (run.type == RunPicture) {
            // Runs of type RunObject, and object runs without a block, fall through this chain of
            // tests and leave no record.
            WritePicture(o, heap, run.object);
        } else if (run.type != RunObject && run.object) {
            // Input fields (and line drawings, without their segments).
            uint32_t cap = BlockCapacity(heap, run.object);
            if (auto f = (const uint8_t*)BlockLock(heap, run.object)) {
                NativeObjectRun head = {run.type, {}};
                uint16_t x = 0;
                if (cap >= sizeof(FieldObject)) {
                    memcpy(head.head, f, kStoredObjectHead);
                    // Only input fields have text of their own. A line drawing is written as its
                    // head alone.
                    if (run.type >= RunFieldFirst) x = FieldOwnTextLength((const FieldObject*)f);
                }
                if (x > 0xFFFF - sizeof head) x = (uint16_t)(0xFFFF - sizeof head);
                o.Head(NT_OBJECTRUN, (uint16_t)(sizeof head + x));
                o.Bytes(&head, sizeof head);
                o.Bytes(f + sizeof(FieldObject), x);
                BlockUnlock(heap, run.object);
            }
        }
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    std::string list;
    if ((line.flags & LineHasRuler) && line.rulerList) {
        uint32_t cap = BlockCapacity(heap, line.rulerList);
        if (auto r = (const RulerList*)BlockLock(heap, line.rulerList)) {
            uint32_t n = RulerListBytes(r->count);
            if (n > cap) n = cap;
            list.assign((const char*)r, n);
            BlockUnlock(heap, line.rulerList);
        }
    }
    // Lists A, A, B on three lines give two records. A, none, A also gives two, because the line
    // between empties shared.
    if (!list.empty() && list != *shared) o.Record(NT_TABLIST, list.data(), (uint16_t)list.size());
    *shared = list;
    o.Head(NT_LINEEND, 0);
}

}  // namespace

// total counts the head and the data together and must be at least headLength. The result is 1 for
// success and 0 for failure.
int WriteLongRecord(DocStream* s, const void* data, uint32_t total, const void* head, uint16_t headLength,
                    uint16_t wholeTag, uint16_t pieceTag) {
    Out o;
    // Works on a copy of the stream state, which is put back at the end. Nothing else may write to
    // s in between.
    o.s = *s;
    auto bytes = (const uint8_t*)data;
    uint32_t rest = total - headLength;
    if (total <= kNativePieceMax) {
        o.Head(wholeTag, (uint16_t)total);
        if (headLength) o.Bytes(head, headLength);
        o.Bytes(bytes, rest);
    } else {
        o.Head(pieceTag, kNativePieceMax);
        if (headLength) o.Bytes(head, headLength);
        // The head stands in the first piece only and uses up part of its 65535 bytes.
        uint32_t first = kNativePieceMax - headLength;
        o.Bytes(bytes, first);
        bytes += first;
        rest -= first;
        uint32_t previous = kNativePieceMax;
        // Runs until a piece shorter than 65535 has been written, as that marks the end. A total
        // of 70000 gives 65535 and 4465; 131070 gives two full pieces and an empty one.
        while (previous == kNativePieceMax && !o.failed) {
            uint32_t piece = rest < kNativePieceMax ? rest : kNativePieceMax;
            o.Head(pieceTag, (uint16_t)piece);
            o.Bytes(bytes, piece);
            bytes += piece;
            rest -= piece;
            previous = piece;
        }
    }
    *s = o.s;
    return o.failed ? 0 : 1;
}

// Returns 0 when done, 0xFFFA when another program holds the file, and 0xFFFE for other failures.
uint32_t SaveNativeFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        UINT openMode, const void* target, uint32_t writerFlags) {
    bool memory = (writerFlags & NW_MEMORY) != 0;
    // A file made anew is written beside its name first and takes the name
    // only once complete, so that a failed save leaves the earlier file.
    std::string finalName, writeName;
    if (!memory) {
        // For a file, target is the name. For memory it points to the handle of the new block.
        if (!target) return 0xFFFE;
        finalName = (const char*)target;
        writeName = finalName;
        if (openMode & OF_CREATE) {
            DWORD attributes = GetFileAttributesA(finalName.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return 0xFFFE;
                // Writing goes to a different name, so this trial open is what finds out early
                // that the existing file is locked or may not be written. OPEN_EXISTING leaves its
                // content alone.
                HANDLE probe = CreateFileA(finalName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
                if (probe == INVALID_HANDLE_VALUE)
                    return GetLastError() == ERROR_SHARING_VIOLATION ? 0xFFFA : 0xFFFE;
                CloseHandle(probe);
            }
            writeName = finalName + ".lx~";
        }
    }
    // 1.
    Out o;
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    if (DocStreamOpen(&o.s, kBufferSize, memory ? target : (const void*)writeName.c_str(), &of, openMode, memory,
                      (writerFlags & NW_RELEASE) ? TRUE : FALSE) == HFILE_ERROR)
        return of.nErrCode == 32 ? 0xFFFA : 0xFFFE;
    // 2.
    HGLOBAL self = EditorInstanceHandle(window);
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    ProgressBegin(window, inst, &progress, IDS_PROGRESS_SAVE);
    PrinterInfo printer;
    memset(&printer, 0, sizeof printer);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &printer);
    // Remembers where the header starts, for the correction of the line count. A negative position
    // rules that out.
    LONG headerAt = DocStreamSeek(&o.s, 0, 1);
    // 3. The lines to write.
    uint32_t docLines = DocLineCount(inst);
    uint32_t firstNumber = 0, count = docLines;
    if ((writerFlags & NW_SELECTION) && sel) {
        uint32_t a = sel->first.anchorLine, c = sel->first.caretLine;
        firstNumber = a < c ? a : c;
        uint32_t lastNumber = a < c ? c : a;
        count = lastNumber - firstNumber;
        if (count == 0) count = 1;
        if (firstNumber >= docLines) firstNumber = docLines ? docLines - 1 : 0;
        if (firstNumber + count > docLines) count = docLines - firstNumber;
    }
    NativeHeader header = {count, inst->version, inst->saveCounter};
    o.Record((writerFlags & NW_RELEASE) ? NT_HEADER_RELEASE : NT_HEADER, &header, sizeof header);
    // 4. Document records.
    NativeResolution res = {printer.dpiX, printer.dpiY};
    // Both resolutions must precede the fonts, because the reader scales each font as it arrives.
    o.Record(NT_PRINTERRES, &res, sizeof res);
    HDC dc = GetDC(window);
    res.x = dc ? (uint16_t)GetDeviceCaps(dc, LOGPIXELSX) : 96;
    res.y = dc ? (uint16_t)GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(window, dc);
    o.Record(NT_SCREENRES, &res, sizeof res);
    o.Record(NT_UNITS, &inst->unitsPerInch, 2);
    NativePageSetup page = {inst->leftMarginUnits, inst->topMarginUnits, inst->textWidthUnits, inst->textHeightUnits,
                            inst->defTabWidthUnits};
    o.Record(NT_PAGESETUP, &page, sizeof page);
    for (unsigned i = 0; i < 9; ++i) {
        std::string text;
        // A string without a block is left out; an empty one is still written, with length 0.
        if (!HeapText(heap, InfoString(inst, i), &text)) continue;
        if (text.size() > 0xFFFF) text.resize(0xFFFF);
        o.Record((uint16_t)(NT_INFO0 + i), text.data(), (uint16_t)text.size());
    }
    WriteFonts(o, ts);
    if (ts->colorTable && inst->colorCount) {
        uint16_t n = inst->colorCount;
        o.Head(NT_COLORS, (uint16_t)(2 + 4 * n));
        o.Bytes(&n, 2);
        o.Bytes(ts->colorTable, 4u * n);
    }
    WriteFields(o, ts, inst, heap);
    // 5.
    if ((inst->flagsE & FlagE_PanesAllowed) && inst->headerPane && IsWindow(inst->headerPane)) {
        WritePane(o, inst->headerPane, NT_HEADERPANE, NT_HEADERPANESPLIT);
        // The message to the header pane ran other code, so the editor is checked before inst is
        // used for the footer pane.
        if (EditorStillAlive(window, self)) WritePane(o, inst->footerPane, NT_FOOTERPANE, NT_FOOTERPANESPLIT);
    }
    if (!EditorStillAlive(window, self)) {
        DocStreamClose(&o.s);
        return 0xFFFE;
    }
    // 6. Lines.
    uint32_t step = count / 100 > 0 ? count / 100 : 1;
    uint32_t written = 0, visited = 0;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    for (uint32_t n = 0; n < firstNumber; ++n) {
        TextLine l;
        // Lines are chained, so the first one wanted is reached by walking. If a line cannot be
        // loaded here, ref stays on it and the main loop fails on it.
        if (!LoadLineCopy(ts, heap, inst, ref, &l) || IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    bool started = !(writerFlags & NW_FROMNUMBERED);
    std::string shared;
    // written counts only lines put out, while guard counts passes, so a chain that loops ends
    // after docLines + 1 passes.
    for (uint32_t guard = 0; !o.failed && written < count && guard <= docLines; ++guard) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) {
            o.failed = true;
            break;
        }
        bool last = IsLastLine(ref.block, ref.offset);
        // Once a line of kind 1 and level 0 has been found, it and all lines after it are written,
        // whatever their kind.
        if (!started && line.kind == 1 && line.level == 0) started = true;
        if (started) {
            WriteLine(o, ts, inst, heap, line, last, &shared);
            ++written;
        }
        ++visited;
        if (visited % step == 0 && docLines)
            ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)visited * 100 / docLines));
        if (last) break;
        ref = NextRef(line);
    }
    PoolCacheRelease(ts, heap);
    // 8.
    o.Head(NT_END, 0);
    // 9.
    if (!o.failed && written != count && headerAt >= 0) {
        LONG endAt = DocStreamSeek(&o.s, 0, 1);
        NativeRecordHead h = {};
        if (DocStreamSeek(&o.s, headerAt, 0) == headerAt && DocStreamRead(&o.s, &h, sizeof h) &&
            (h.tag == NT_HEADER || h.tag == NT_HEADER_RELEASE)) {
            // Reading the head moved the position. The line count is the first field behind the
            // 4-byte head, so only those 4 bytes are replaced.
            DocStreamSeek(&o.s, headerAt + (LONG)sizeof h, 0);
            o.Bytes(&written, 4);
        }
        DocStreamSeek(&o.s, endAt, 0);
    }
    // 10.
    if (EditorStillAlive(window, self)) ProgressEnd(window, inst, &progress);
    // Length and flags are read from the stream before it is closed.
    uint32_t length = (uint32_t)(o.s.valid > 0 ? o.s.valid : 0);
    bool memoryStream = (o.s.flags & DOCSTREAM_MEMORY) != 0;
    int closed = DocStreamClose(&o.s);
    // A failing close fails the save as well, even if each write before it succeeded.
    if (o.failed || closed != 0) {
        // The names differ only for a file made anew. One opened for writing in place is not
        // deleted.
        if (!memory && writeName != finalName) DeleteFileA(writeName.c_str());
        if (memory && memoryStream && target && *(HGLOBAL*)target) {
            // The caller's handle is cleared along with the block, so it is not left pointing at
            // freed memory.
            GlobalFree(*(HGLOBAL*)target);
            *(HGLOBAL*)target = nullptr;
        }
        return 0xFFFE;
    }
    if (!memory && writeName != finalName &&
        !MoveFileExA(writeName.c_str(), finalName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Fetched before DeleteFileA, which may change the last error.
        DWORD error = GetLastError();
        DeleteFileA(writeName.c_str());
        return error == ERROR_SHARING_VIOLATION ? 0xFFFA : 0xFFFE;
    }
    // Reached only by a complete save; after a failure the document still counts as modified.
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    // The byte length of a memory save, kept because the block itself may be larger. A file save
    // leaves 0.
    inst->saveValue = memory ? length : 0;
    return 0;
}
