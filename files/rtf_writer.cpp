// RTF writer: composite constructs and character escapes, to a file through
// the filter's stream or to a memory block that grows as it is written.
#include "files/rtf_writer.h"
#include "files/rtf_keywords.h"
#include <cstdlib>
#include <cstring>

#ifdef KV_TEST_BUILD
// Turns font, colour, style, date, text and picture records into RTF control words and text. The
// paired RtfWrite and RtfMemWrite routines set up an Out for one construct and hand it to the same
// Emit helper, so both sinks share their formatting; the Put helpers carry the bytes to
// inst->stream or into inst->buffer. A header routine must come first, because it sets the outMode
// that Put checks before writing. Failures gather in Out::ok for the construct, while
// inst->outFailed and inst->stream.failed outlast it.
bool gRtfTestFailOutputGrowth = false;
#endif

namespace {

// One construct being written: its sink and whether every write succeeded.
struct Out {
    RtfInstance* inst;
    // Chosen by the entry routine, not read from outMode; Put refuses the write when the two
    // disagree.
    bool memory;
    // Starts true and is only ever cleared, so a later successful write cannot hide an earlier
    // failure.
    bool ok;
};

// Makes room in the memory output for `len` more bytes and a final NUL.
bool MemRoom(RtfInstance* inst, int32_t len)
{
    // Once outFailed is set, later constructs are refused too, so the text stops at one point
    // instead of going on after a gap. RtfMemWriteHeader clears the flag.
    if (!inst->buffer || inst->outFailed) return false;
    // outIndex is the offset of the last byte written, so outIndex + 1 bytes are in use. With
    // outIndex 1019 and len 10 the need is 1020 + 10 + 1 = 1031, which a 1024-byte block cannot
    // hold. The 64-bit sum cannot wrap.
    int64_t need = (int64_t)inst->outIndex + 1 + len + 1;
    if (need <= inst->capacity) return true;
    // Growing by at least 1024 bytes spares short writes a reallocation each time: the need of
    // 1031 above leads to a block of 2048, while a len of 2000 adds 2100.
    int64_t grow = len + 100 > 1024 ? (int64_t)len + 100 : 1024;
    int64_t cap = (int64_t)inst->capacity + grow;
    if (cap < need) cap = need;
    // capacity and outIndex are 32-bit signed, so a larger block could not be described by them.
    if (cap > 0x7FFFFFFF) {
        inst->outFailed = 1;
        return false;
    }
    // The result goes to a local first: when GlobalReAlloc fails, the old block stays valid and
    // inst->buffer must still name it.
    HGLOBAL grown = GlobalReAlloc(inst->buffer, (SIZE_T)cap, GMEM_MOVEABLE);
#ifdef KV_TEST_BUILD
    // The block really has been reallocated by now, so its new handle is kept before the failure
    // is simulated; capacity stays at the old, smaller figure.
    if (gRtfTestFailOutputGrowth && grown) {
        inst->buffer = grown;
        grown = nullptr;
    }
#endif
    if (!grown) {
        // No room: the output stops here and the export is failed at its end.
        inst->outFailed = 1;
        return false;
    }
    inst->buffer = grown;
    inst->capacity = (int32_t)cap;
    return true;
}

void Put(Out& o, const char* data, int32_t len)
{
    if (len <= 0) return;
    RtfInstance* inst = o.inst;
    if (o.memory) {
        if (inst->outMode != RTF_OUT_MEMORY || !MemRoom(inst, len)) {
            o.ok = false;
            return;
        }
        // The block is moveable, so its address holds only while it is locked. It must be fetched
        // after MemRoom, which may have moved the block.
        auto* p = (char*)GlobalLock(inst->buffer);
        if (!p) {
            inst->outFailed = 1;
            o.ok = false;
            return;
        }
        // outIndex starts at -1, so the first write lands at offset 0. The byte MemRoom reserves
        // for the NUL is not filled here.
        memcpy(p + inst->outIndex + 1, data, len);
        inst->outIndex += len;
        GlobalUnlock(inst->buffer);
        return;
    }
    if (inst->outMode != RTF_OUT_FILE) {
        o.ok = false;
        return;
    }
    while (len > 0) {
        // The count is 16 bits wide, so long data goes out in pieces: 100000 bytes become 65535
        // and 34465. The loop runs on after a failed piece, with o.ok already cleared.
        uint16_t n = len > 0xFFFF ? 0xFFFF : (uint16_t)len;
        if (!RtfStreamWrite(&inst->stream, data, n)) o.ok = false;
        data += n;
        len -= n;
    }
}

void PutStr(Out& o, const char* s) { Put(o, s, (int32_t)strlen(s)); }

// A control word of the reader's table, with its backslash.
void PutWord(Out& o, int word)
{
    // Holds the backslash and up to 23 characters; Put takes a length, so no NUL is needed. `word`
    // must be a valid table index.
    char buf[24];
    buf[0] = '\\';
    size_t n = strlen(gRtfKeywordTable[word]);
    memcpy(buf + 1, gRtfKeywordTable[word], n);
    Put(o, buf, (int32_t)n + 1);
}

void PutNumber(Out& o, int32_t value)
{
    char buf[16];
    PutStr(o, RtfIntToText(buf, value));
}

void PutWordNumber(Out& o, int word, int32_t value)
{
    PutWord(o, word);
    PutNumber(o, value);
}

// Escaped characters of a run (`run` true) or of an information text.
void PutEscaped(Out& o, const char* text, int32_t len, bool run)
{
    // Pieces collect here so that Put, which locks the block or calls the stream, does not run for
    // every character.
    char chunk[512];
    int32_t n = 0;
    auto flush = [&]() {
        Put(o, chunk, n);
        n = 0;
    };
    auto add = [&](const char* s) {
        size_t l = strlen(s);
        // Flushing before the copy keeps an escape whole within the chunk. No piece added below is
        // longer than a few characters, so it fits once the chunk is empty.
        if (n + (int32_t)l > (int32_t)sizeof chunk) flush();
        memcpy(chunk + n, s, l);
        n += (int32_t)l;
    };
    for (int32_t i = 0; i < len; ++i) {
        // Must be unsigned: a plain char can be negative and would then miss the labels from 0xC4
        // up.
        uint8_t c = (uint8_t)text[i];
        char one[2] = {(char)c, 0};
        switch (c) {
        case '\\': add("\\\\"); break;
        case '{': add("\\{"); break;
        case '}': add("\\}"); break;
        case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC:
        case 0xDF: {
            // The one byte of this group that the memory output keeps raw. In the file it becomes
            // \'df, just as 0xE4 becomes \'e4 in both outputs.
            if (c == 0xDF && o.memory) {
                add(one);
                break;
            }
            char hex[8] = "\\'";
            RtfByteToHex(c, hex + 2);
            add(hex);
            break;
        }
        case '\n':
            // Only runs turn line breaks into control words; an information text keeps them as raw
            // bytes.
            if (run) add("\\line ");
            else add(one);
            break;
        case '\r':
            if (!run) {
                add(one);
                break;
            }
            add("\\par ");
            // In the file a CR LF pair gives a single \par, so the LF is skipped. The memory
            // output does not skip it, and the LF then adds its own \line.
            if (!o.memory && i + 1 < len && text[i + 1] == '\n') ++i;
            break;
        default:
            if (c == 0) {
                // A NUL byte cannot be part of the memory text: it ends it.
                if (o.memory) break;
                // `add` measures with strlen and would drop a NUL. The pending text goes out first
                // to keep the order, then one zero byte is written by explicit length.
                Put(o, chunk, n);
                n = 0;
                Put(o, "", 1);
                break;
            }
            add(one);
            break;
        }
    }
    flush();
}

// Writes the attributes, then font, size, colour and shifts, then the text. A null run is no
// failure: with braces it yields an empty group, without them nothing.
void EmitRun(Out& o, const RtfCharRun* run, bool braces)
{
    if (braces) PutStr(o, "{");
    if (run) {
        static const struct { uint32_t bit; int word; } kAttrs[] = {
            {RTF_ATTR_BOLD, RTFKW_B},     {RTF_ATTR_ITALIC, RTFKW_I}, {RTF_ATTR_STRIKE, RTFKW_STRIKE},
            {RTF_ATTR_SCAPS, RTFKW_SCAPS}, {RTF_ATTR_CAPS, RTFKW_CAPS}, {RTF_ATTR_HIDDEN, RTFKW_V},
            {RTF_ATTR_UNDERLINE, RTFKW_UL},
        };
        for (const auto& a : kAttrs)
            if (run->attrs & a.bit) PutWord(o, a.word);
        // Negative means not set, while 0 is a real font number and is written; size and colour
        // follow the same rule.
        if (run->font >= 0) PutWordNumber(o, RTFKW_F, run->font);
        if (run->size >= 0) PutWordNumber(o, RTFKW_FS, run->size);
        if (run->color >= 0) PutWordNumber(o, RTFKW_CF, run->color);
        // The outputs differ on zero shifts. With up 6 and dn 0 the memory output gets both words,
        // the file only the first; with both 0 each output gets both words, which states the
        // baseline explicitly.
        if (o.memory) {
            if (run->up >= 0) PutWordNumber(o, RTFKW_UP, run->up);
            if (run->dn >= 0) PutWordNumber(o, RTFKW_DN, run->dn);
        } else {
            bool none = run->up == 0 && run->dn == 0;
            if (run->up >= 1 || none) PutWordNumber(o, RTFKW_UP, run->up);
            if (run->dn >= 1 || none) PutWordNumber(o, RTFKW_DN, run->dn);
        }
        if (run->text) {
            // The space ends the last control word; without it, text starting with a letter or
            // digit would be read as part of that word.
            PutStr(o, " ");
            PutEscaped(o, run->text, run->length, true);
        }
    }
    if (braces) PutStr(o, "}");
}

int FamilyWord(int32_t family)
{
    switch (family) {
    case 1: return RTFKW_FSWISS;
    case 2: return RTFKW_FMODERN;
    case 3: return RTFKW_FROMAN;
    case 4: return RTFKW_FSCRIPT;
    case 5: return RTFKW_FDECOR;
    case 6: return RTFKW_FTECH;
    case 7: return RTFKW_FNIL;
    // Not a table index, so EmitFontEntry must test for it before calling PutWord.
    default: return -1;
    }
}

void EmitFontEntry(Out& o, const RtfFontRecord* font)
{
    if (!font) {
        o.ok = false;
        return;
    }
    PutStr(o, "{");
    PutWordNumber(o, RTFKW_F, font->number);
    int word = FamilyWord(font->family);
    // The outputs part here: the file entry stops with its group still open and reports failure,
    // while the memory entry carries on with a lone backslash, the name and the closing brace.
    if (word < 0) {
        if (!o.memory) {
            // An unknown family ends the entry early: the construct fails.
            PutStr(o, "\\");
            o.ok = false;
            return;
        }
        PutStr(o, "\\");
    } else {
        PutWord(o, word);
    }
    PutStr(o, " ");
    if (font->name && font->nameLength > 0) Put(o, font->name, font->nameLength);
    PutStr(o, ";}");
}

void EmitColorEntry(Out& o, const RtfColorRecord* color)
{
    if (!color) {
        o.ok = false;
        return;
    }
    RtfInstance* inst = o.inst;
    // A colour's number is its position in the table, so skipped positions are filled with empty
    // entries. With writerColor 0 and number 2, two semicolons go out before the colour, and
    // writerColor ends at 3. Entries therefore have to come in ascending order.
    while (inst->writerColor < color->number) {
        PutStr(o, ";");
        ++inst->writerColor;
    }
    PutWordNumber(o, RTFKW_RED, GetRValue(color->color));
    PutWordNumber(o, RTFKW_GREEN, GetGValue(color->color));
    PutWordNumber(o, RTFKW_BLUE, GetBValue(color->color));
    PutStr(o, ";");
    inst->writerColor = color->number + 1;
}

void EmitStyleEntry(Out& o, const RtfStyleRecord* s)
{
    if (!s) {
        o.ok = false;
        return;
    }
    PutStr(o, "{");
    // Numbers below zero count as absent, here and in the fields below, and their words are left
    // out. Style 0 is still written.
    if (s->number >= 0) PutWordNumber(o, RTFKW_S, s->number);
    static const struct { uint32_t bit; int word; } kAttrs[] = {
        {RTF_ATTR_BOLD, RTFKW_B},     {RTF_ATTR_ITALIC, RTFKW_I}, {RTF_ATTR_STRIKE, RTFKW_STRIKE},
        {RTF_ATTR_SCAPS, RTFKW_SCAPS}, {RTF_ATTR_CAPS, RTFKW_CAPS}, {RTF_ATTR_HIDDEN, RTFKW_V},
        {RTF_ATTR_UNDERLINE, RTFKW_UL},
    };
    for (const auto& a : kAttrs)
        if (s->attrs & a.bit) PutWord(o, a.word);
    // Alignment 0 and values outside 1 to 4 write no word, leaving the alignment unstated.
    switch (s->alignment) {
    case 1: PutWord(o, RTFKW_QL); break;
    case 2: PutWord(o, RTFKW_QR); break;
    case 3: PutWord(o, RTFKW_QC); break;
    case 4: PutWord(o, RTFKW_QJ); break;
    default: break;
    }
    if (s->font >= 0) PutWordNumber(o, RTFKW_F, s->font);
    if (s->size >= 0) PutWordNumber(o, RTFKW_FS, s->size);
    if (s->basedOn >= 0) PutWordNumber(o, RTFKW_SBASEDON, s->basedOn);
    if (s->next >= 0) PutWordNumber(o, RTFKW_SNEXT, s->next);
    if (s->leftIndent >= 0) PutWordNumber(o, RTFKW_LI, s->leftIndent);
    if (s->rightIndent >= 0) PutWordNumber(o, RTFKW_RI, s->rightIndent);
    PutStr(o, " ");
    if (s->name && s->nameLength > 0) Put(o, s->name, s->nameLength);
    PutStr(o, "}");
}

void EmitDate(Out& o, const RtfDateRecord* d)
{
    if (!d) {
        o.ok = false;
        return;
    }
    // Each part is tested separately, so a date without a time, its clock fields at -1, writes
    // just the year, month and day.
    if (d->year >= 0) PutWordNumber(o, RTFKW_YR, d->year);
    if (d->month >= 0) PutWordNumber(o, RTFKW_MO, d->month);
    if (d->day >= 0) PutWordNumber(o, RTFKW_DY, d->day);
    if (d->hour >= 0) PutWordNumber(o, RTFKW_HR, d->hour);
    if (d->minute >= 0) PutWordNumber(o, RTFKW_MIN, d->minute);
    if (d->second >= 0) PutWordNumber(o, RTFKW_SEC, d->second);
}

void EmitEscapedText(Out& o, const RtfTextRecord* t)
{
    if (!t) {
        o.ok = false;
        return;
    }
    // A record with null or empty text writes nothing and still succeeds; only a missing record
    // fails.
    if (t->text && t->length > 0) PutEscaped(o, t->text, t->length, false);
}

// Writes the picture's properties and then the metafile as hexadecimal digits. The surrounding
// group and the word that opens a picture are not written here. `mf` stays the caller's to delete.
void EmitPicture(Out& o, const RtfPictureRecord* p, HMETAFILE mf)
{
    PutStr(o, "\\wmetafile8");
    PutWordNumber(o, RTFKW_PICW, p->width);
    PutWordNumber(o, RTFKW_PICH, p->height);
    PutWordNumber(o, RTFKW_PICWGOAL, p->goalWidth);
    PutWordNumber(o, RTFKW_PICHGOAL, p->goalHeight);
    PutStr(o, " ");
    // A scale of 0 means none was given, so the word is omitted instead of writing zero percent.
    if (p->scaleX != 0) {
        PutWordNumber(o, RTFKW_PICSCALEX, p->scaleX);
        PutStr(o, " ");
    }
    if (p->scaleY != 0) {
        PutWordNumber(o, RTFKW_PICSCALEY, p->scaleY);
        PutStr(o, " ");
    }
    // With a null buffer GetMetaFileBitsEx only returns the size needed. The properties have
    // already gone out by now, so a failure from here on leaves them in the output.
    UINT size = mf ? GetMetaFileBitsEx(mf, 0, nullptr) : 0;
    if (size == 0) {
        o.ok = false;   // no metafile bits: the picture is not written whole
        return;
    }
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) {
        o.ok = false;
        return;
    }
    auto* bits = (uint8_t*)block;
    if (GetMetaFileBitsEx(mf, size, bits) != size) o.ok = false;
    char chunk[1024];
    int32_t n = 0;
    for (UINT i = 0; i < size; ++i) {
        RtfByteToHex(bits[i], chunk + n);
        n += 2;
        if (n + 2 > (int32_t)sizeof chunk) {
            Put(o, chunk, n);
            n = 0;
        }
    }
    Put(o, chunk, n);
    GlobalFree(block);
}

void EmitBitmapPicture(Out& o, const RtfPictureRecord* p)
{
    if (!p) {
        o.ok = false;
        return;
    }
    METAFILEPICT mfp = {};
    if (!RtfBitmapToMetafilePict(p->bitmap, &mfp)) {
        o.ok = false;
        return;
    }
    // The size words come from the record, not from the extents in mfp; only the metafile handle
    // is used. That handle was created for this call, so it is deleted here, unlike the caller's
    // pict->metafile.
    EmitPicture(o, p, mfp.hMF);
    DeleteMetaFile(mfp.hMF);
}

int Result(const Out& o) { return o.ok ? 1 : 0; }

}  // namespace

int RtfWriteHeader(RtfInstance* inst, LPCSTR name)
{
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    if (!name || RtfStreamOpen(&inst->stream, 4096, name, &of, 0x1042) == HFILE_ERROR) return 0;
    // Set only once the stream is open, and before the first PutStr, which would otherwise be
    // refused. The group opened below is closed by RtfWriteTrailer.
    inst->outMode = RTF_OUT_FILE;
    Out o{inst, false, true};
    PutStr(o, "{\\rtf1\\ansi");
    return Result(o);
}

int RtfMemWriteHeader(RtfInstance* inst)
{
    inst->buffer = GlobalAlloc(GMEM_MOVEABLE, 1024);
    if (!inst->buffer) return 0;
    inst->capacity = 1024;
    // Means nothing written yet: MemRoom and Put both count from outIndex + 1. capacity must match
    // the size just allocated, or MemRoom would misjudge the room.
    inst->outIndex = -1;
    inst->outFailed = 0;
    inst->outMode = RTF_OUT_MEMORY;
    Out o{inst, true, true};
    PutStr(o, "{\\rtf1\\ansi");
    return Result(o);
}

// Ends a file export only. The brace has to go out before the stream is closed, and outMode is
// reset last because Put needs RTF_OUT_FILE until then.
int RtfWriteTrailer(RtfInstance* inst)
{
    Out o{inst, false, true};
    PutStr(o, "}");
    if (RtfStreamClose(&inst->stream) != 0) o.ok = false;
    // Any write of the export that fell short fails its end as well.
    if (inst->stream.failed) o.ok = false;
    inst->outMode = RTF_OUT_NONE;
    return Result(o);
}

int RtfWriteFontEntry(RtfInstance* inst, const RtfFontRecord* font)
{
    Out o{inst, false, true};
    EmitFontEntry(o, font);
    return Result(o);
}

int RtfMemWriteFontEntry(RtfInstance* inst, const RtfFontRecord* font)
{
    Out o{inst, true, true};
    EmitFontEntry(o, font);
    return Result(o);
}

int RtfWriteColorEntry(RtfInstance* inst, const RtfColorRecord* color)
{
    Out o{inst, false, true};
    EmitColorEntry(o, color);
    return Result(o);
}

int RtfMemWriteColorEntry(RtfInstance* inst, const RtfColorRecord* color)
{
    Out o{inst, true, true};
    EmitColorEntry(o, color);
    return Result(o);
}

int RtfWriteStyleEntry(RtfInstance* inst, const RtfStyleRecord* style)
{
    Out o{inst, false, true};
    EmitStyleEntry(o, style);
    return Result(o);
}

int RtfMemWriteStyleEntry(RtfInstance* inst, const RtfStyleRecord* style)
{
    Out o{inst, true, true};
    EmitStyleEntry(o, style);
    return Result(o);
}

int RtfWriteDateTime(RtfInstance* inst, const RtfDateRecord* date)
{
    Out o{inst, false, true};
    EmitDate(o, date);
    return Result(o);
}

int RtfMemWriteDateTime(RtfInstance* inst, const RtfDateRecord* date)
{
    Out o{inst, true, true};
    EmitDate(o, date);
    return Result(o);
}

int RtfWriteBitmapPict(RtfInstance* inst, const RtfPictureRecord* pict)
{
    Out o{inst, false, true};
    EmitBitmapPicture(o, pict);
    return Result(o);
}

int RtfMemWriteBitmapPict(RtfInstance* inst, const RtfPictureRecord* pict)
{
    Out o{inst, true, true};
    EmitBitmapPicture(o, pict);
    return Result(o);
}

int RtfWriteMetafilePict(RtfInstance* inst, const RtfPictureRecord* pict)
{
    Out o{inst, false, true};
    // The metafile is borrowed from the record and remains the caller's after the write.
    if (pict) EmitPicture(o, pict, pict->metafile);
    else o.ok = false;
    return Result(o);
}

int RtfMemWriteMetafilePict(RtfInstance* inst, const RtfPictureRecord* pict)
{
    Out o{inst, true, true};
    if (pict) EmitPicture(o, pict, pict->metafile);
    else o.ok = false;
    return Result(o);
}

int RtfWriteTextRun(RtfInstance* inst, const RtfCharRun* run, int braces)
{
    Out o{inst, false, true};
    EmitRun(o, run, braces != 0);
    return Result(o);
}

int RtfMemWriteTextRun(RtfInstance* inst, const RtfCharRun* run, int braces)
{
    Out o{inst, true, true};
    EmitRun(o, run, braces != 0);
    return Result(o);
}

int RtfWriteEscapedText(RtfInstance* inst, const RtfTextRecord* text)
{
    Out o{inst, false, true};
    EmitEscapedText(o, text);
    return Result(o);
}

int RtfMemWriteEscapedText(RtfInstance* inst, const RtfTextRecord* text)
{
    Out o{inst, true, true};
    EmitEscapedText(o, text);
    return Result(o);
}

// The text goes out as it stands, so it may carry braces and control words; document text belongs
// in the escaping routines.
int RtfWriteString(RtfInstance* inst, bool memory, const char* text)
{
    Out o{inst, memory, true};
    PutStr(o, text);
    return Result(o);
}

char* RtfIntToText(char* buffer, int32_t value)
{
    // The longest result, -2147483648, takes 11 characters and a NUL, hence the 12 bytes asked of
    // the caller. The return value is `buffer` itself, which lets PutNumber pass it straight on.
    return _ltoa(value, buffer, 10);
}

void RtfByteToHex(uint8_t value, char* buffer)
{
    static const char kDigits[] = "0123456789abcdef";
    // High half first: 0xE4 gives "e4". Three bytes are written in all, counting the NUL.
    buffer[0] = kDigits[value >> 4];
    buffer[1] = kDigits[value & 15];
    buffer[2] = 0;
}

// Replays the bitmap through a memory DC into a metafile DC, so the metafile records the pixels.
// On success the caller owns out->hMF and must delete it; `out` is untouched when an early step
// fails.
bool RtfBitmapToMetafilePict(HBITMAP bitmap, METAFILEPICT* out)
{
    BITMAP bm = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return false;
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem) return false;
    HDC meta = CreateMetaFileA(nullptr);
    if (!meta) {
        DeleteDC(mem);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bitmap);
    SetWindowOrgEx(meta, 0, 0, nullptr);
    // The window extent equals the bitmap's pixel size, so a player that sets its own viewport
    // stretches the whole picture to it.
    SetWindowExtEx(meta, bm.bmWidth, bm.bmHeight, nullptr);
    BitBlt(meta, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap must not stay selected in a DC that is about to be deleted, so the old one goes
    // back first.
    SelectObject(mem, old);
    out->mm = MM_ANISOTROPIC;
    int dpiX = GetDeviceCaps(mem, LOGPIXELSX), dpiY = GetDeviceCaps(mem, LOGPIXELSY);
    // Pixels become units of 1440 to the inch: 192 pixels at 96 dpi give 2880. A resolution of 0
    // yields 0 instead of a division by zero.
    out->xExt = dpiX > 0 ? bm.bmWidth * 1440 / dpiX : 0;
    out->yExt = dpiY > 0 ? bm.bmHeight * 1440 / dpiY : 0;
    // Closing the metafile DC ends the recording and produces the handle; the DC itself is gone
    // afterwards.
    out->hMF = CloseMetaFile(meta);
    DeleteDC(mem);
    return out->hMF != nullptr;
}
