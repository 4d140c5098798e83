// RTF reader: cuts the text into tokens, follows groups and destinations,
// keeps the character format and raises one notification per construct.
#include "files/rtf_reader.h"
#include "files/rtf_keywords.h"
#include <cstdlib>
#include <cstring>

#ifdef KV_TEST_BUILD
bool gRtfTestFailTokenGrowth = false;
#endif

// Decodes the run's text as hexadecimal picture data after the bytes
// already decoded.
void DecodeHexData(RtfInstance* inst);

namespace {

uint8_t gKeywordLength[RTF_KEYWORD_COUNT];

// Bytes of the stream buffer an import from a file reads through.
constexpr uint16_t kReadBufferSize = 32768;

// The words hashed by their characters into an open-addressed table (index
// + 1, 0 empty), filled with the lengths: a word is found with one or two
// comparisons instead of a binary search. A token can match a word only when
// its letters after the backslash (or its one symbol) are the word, so its
// hash leads to that word before any empty slot.
constexpr uint32_t kKeywordSlots = 512;
uint8_t gKeywordSlot[kKeywordSlots];
bool gKeywordSlotsReady = false;

// The slot of n characters whose running hash (h * 33 + character) is h.
uint32_t KeywordSlot(uint32_t h, int32_t n)
{
    h += (uint32_t)n;
    return (h ^ (h >> 11)) & (kKeywordSlots - 1);
}

uint32_t KeywordHash(const uint8_t* p, int32_t n)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < n; ++i) h = h * 33 + p[i];
    return KeywordSlot(h, n);
}

bool IsHex(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLetter(uint8_t c)
{
    return (uint8_t)((c | 0x20) - 'a') < 26;
}

int32_t Abs32(int32_t v)
{
    return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v;
}

uint32_t Low16(int32_t v) { return (uint16_t)v; }
uint32_t Low16Signed(int32_t v) { return (uint32_t)(int32_t)(int16_t)v; }

// Moves every pointer the reader keeps into the token buffer when the buffer
// moved, so that a record handed on later never points into freed memory.
void RebaseTokenPointers(RtfInstance* inst, uint8_t* oldBase, uint8_t* newBase, int32_t oldCap)
{
    auto fix = [&](char*& p) {
        if (p && (uint8_t*)p >= oldBase && (uint8_t*)p < oldBase + oldCap)
            p = (char*)(newBase + ((uint8_t*)p - oldBase));
    };
    fix(inst->run.text);
    fix(inst->text.text);
    fix(inst->font.name);
    fix(inst->style.name);
}

// Makes room for `need` bytes in the token buffer. Grows by 1,024 bytes, or
// by half the capacity once it is large, so that a huge token costs no more
// than a few copies; never beyond RTF_TOKEN_LIMIT.
bool TokenRoom(RtfInstance* inst, int32_t need)
{
    if (need <= inst->capacity) return true;
    if (need > RTF_TOKEN_LIMIT || !inst->buffer) return false;
#ifdef KV_TEST_BUILD
    if (gRtfTestFailTokenGrowth) return false;
#endif
    int32_t step = inst->capacity > 65536 ? inst->capacity / 2 : 1024;
    int32_t cap = inst->capacity + step;
    if (cap < need) cap = need;
    if (cap > RTF_TOKEN_LIMIT) cap = RTF_TOKEN_LIMIT;
    uint8_t* old = inst->tokenText;
    GlobalUnlock(inst->buffer);
    HGLOBAL grown = GlobalReAlloc(inst->buffer, cap, GMEM_MOVEABLE);
    if (grown) inst->buffer = grown;
    inst->tokenText = (uint8_t*)GlobalLock(inst->buffer);
    if (!inst->tokenText) {
        // Cannot happen for a block that was lockable before; stop reading.
        inst->stop = 1;
        return false;
    }
    if (grown) {
        RebaseTokenPointers(inst, old, inst->tokenText, inst->capacity);
        inst->capacity = cap;
    } else {
        RebaseTokenPointers(inst, old, inst->tokenText, inst->capacity);
    }
    return grown != nullptr;
}

// Text that a later notification still carries (the run's text at a group's
// end, a style entry's name) is copied out of the token buffer before the
// next token overwrites it.
void CarryText(RtfInstance* inst, char** text, int32_t length, char** carry, int32_t* capacity)
{
    uint8_t* p = (uint8_t*)*text;
    if (!p || !inst->tokenText || p < inst->tokenText || p >= inst->tokenText + inst->capacity) return;
    if (length <= 0) {
        *text = nullptr;
        return;
    }
    if (length > *capacity) {
        int32_t cap = length + 256;
        char* grown = (char*)realloc(*carry, cap);
        if (!grown) {
            *text = nullptr;
            return;
        }
        *carry = grown;
        *capacity = cap;
    }
    memcpy(*carry, p, length);
    *text = *carry;
}

// Next byte of the input, -1 at its end. A file is closed at its end.
int GetByteSlow(RtfInstance* inst)
{
    if (inst->reread) {
        inst->reread = 0;
        return inst->rereadChar;
    }
    if (inst->endOfInput) return -1;
    if (inst->memoryImport) {
        uint8_t c = (uint8_t)inst->memText[inst->memPos];
        if (!c) {
            inst->endOfInput = 1;
            return -1;
        }
        ++inst->memPos;
        return c;
    }
    uint8_t c;
    if (!RtfStreamRead(&inst->stream, &c, 1)) {
        inst->endOfInput = 1;
        RtfStreamClose(&inst->stream);
        return -1;
    }
    ++inst->consumed;
    return c;
}

// The same, with the common case (a byte waiting in the file buffer or in
// the text in memory) taken here without a call.
inline int GetByte(RtfInstance* inst)
{
    if (!inst->reread && !inst->endOfInput) {
        if (inst->memoryImport) {
            uint8_t c = (uint8_t)inst->memText[inst->memPos];
            if (c) {
                ++inst->memPos;
                return c;
            }
        } else {
            RtfStream* s = &inst->stream;
            if (s->position < s->valid && s->data && s->file != HFILE_ERROR) {
                ++inst->consumed;
                return s->data[s->position++];
            }
        }
    }
    return GetByteSlow(inst);
}

// How the text part of a token treats a byte: kept as it is, dropped (a line
// end), or left to the byte-by-byte loop (an escape, a brace, a tab, NUL).
// Before the text part only letters, digits and "-" are kept straight.
enum : uint8_t { kTextKeep = 0, kTextDrop = 1, kTextStop = 2, kWordKeep = 4 };

struct TextClassTable {
    uint8_t of[256];
    constexpr TextClassTable() : of()
    {
        of[(uint8_t)'\\'] = of[(uint8_t)'{'] = of[(uint8_t)'}'] = of[(uint8_t)'\t'] = of[0] = kTextStop;
        of[(uint8_t)'\r'] = of[(uint8_t)'\n'] = kTextDrop;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 'a' + 'A'] = kWordKeep;
        for (int c = '0'; c <= '9'; ++c) of[c] = kWordKeep;
        of[(uint8_t)'-'] = kWordKeep;
    }
};
constexpr TextClassTable kTextClass;

// Where the next bytes of the input wait: the file buffer or the text in
// memory (whose NUL ends it; `end` is null then).
struct InputSpan {
    const uint8_t* p;
    const uint8_t* end;
};

bool InputWaiting(RtfInstance* inst, InputSpan* in)
{
    if (inst->reread || inst->endOfInput) return false;
    if (inst->memoryImport) {
        in->p = (const uint8_t*)inst->memText + inst->memPos;
        in->end = nullptr;
        return true;
    }
    RtfStream* s = &inst->stream;
    if (!s->data || s->file == HFILE_ERROR) return false;
    in->p = s->data + s->position;
    in->end = s->data + s->valid;
    return true;
}

void InputTaken(RtfInstance* inst, int32_t taken)
{
    if (inst->memoryImport) {
        inst->memPos += taken;
    } else {
        inst->stream.position = (uint16_t)(inst->stream.position + taken);
        inst->consumed += taken;
    }
}

// Before a token's text part, letters, digits and "-" are stored one after
// the other (a control word's letters and number, or characters after a
// brace), a control word cut at the word limit: such a stretch is taken
// straight from the input buffer as well.
void TakeWordStretch(RtfInstance* inst, int32_t* count, int32_t* wordChars, bool word)
{
    InputSpan in;
    if (!InputWaiting(inst, &in)) return;
    const uint8_t* p = in.p;
    int32_t n = *count;
    int32_t chars = *wordChars;
    while (p != in.end && kTextClass.of[*p] == kWordKeep) {
        uint8_t b = *p++;
        if (word && chars >= RTF_WORD_LIMIT) continue;   // over-long word: cut
        if (n + 2 > inst->capacity) {
            bool room = TokenRoom(inst, n + 2);
            if (inst->stop) break;
            if (!room) continue;   // token limit: cut
        }
        inst->tokenText[n++] = b;
        ++chars;
    }
    *count = n;
    *wordChars = chars;
    InputTaken(inst, (int32_t)(p - in.p));
}

// Once a token's text part has begun, every byte up to the next escape,
// brace or tab is stored as it is (line ends dropped): such a stretch is
// taken straight from the input buffer, with the token buffer grown and
// bytes cut exactly as one byte at a time would.
void TakeTextStretch(RtfInstance* inst, int32_t* count)
{
    InputSpan in;
    if (!InputWaiting(inst, &in)) return;
    const uint8_t* p = in.p;
    uint8_t* out = inst->tokenText;
    int32_t n = *count;
    for (;;) {
        // As many bytes as the token buffer has room for without growing.
        int32_t room = inst->capacity - 1 - n;
        if (room < 0) room = 0;
        if (in.end && in.end - p < room) room = (int32_t)(in.end - p);
        for (; room > 0; --room) {
            // Four bytes at a time while all four are kept (tested one by
            // one, so nothing past a NUL is read).
            const uint8_t* cls = kTextClass.of;
            while (room >= 4 && !(cls[p[0]] & (kTextStop | kTextDrop)) && !(cls[p[1]] & (kTextStop | kTextDrop)) &&
                   !(cls[p[2]] & (kTextStop | kTextDrop)) && !(cls[p[3]] & (kTextStop | kTextDrop))) {
                memcpy(out + n, p, 4);
                n += 4;
                p += 4;
                room -= 4;
            }
            if (room == 0) break;
            uint8_t b = *p;
            uint8_t kind = cls[b];
            if (kind & (kTextStop | kTextDrop)) {
                if (kind == kTextStop) goto done;
                ++p;
                continue;
            }
            out[n++] = b;
            ++p;
        }
        if (p == in.end) break;
        // The buffer is full before the stretch ends: the next byte as the
        // byte-by-byte loop takes it.
        uint8_t kind = kTextClass.of[*p];
        if (kind == kTextStop) break;
        ++p;
        if (kind == kTextDrop) continue;
        bool grown = TokenRoom(inst, n + 2);
        out = inst->tokenText;
        if (inst->stop) break;
        if (grown) out[n++] = p[-1];   // else the token limit: cut
    }
done:
    *count = n;
    InputTaken(inst, (int32_t)(p - in.p));
}

void Unget(RtfInstance* inst, int c)
{
    inst->reread = 1;
    inst->rereadChar = (uint8_t)c;
}

// True where text is the picture's data: in the picture group and not in a
// "\*" group opened inside it (whose text, an identifier say, is its own).
bool InPictureData(const RtfInstance* inst)
{
    if (inst->dest != RTFKW_PICT) return false;
    return !(inst->ignoreDest && inst->ignoreLevel > inst->destLevel[0]);
}

// N of a token that is exactly "\bin" and its number, -1 for any other.
int32_t BinaryCount(const uint8_t* text, int32_t n)
{
    if (!text || n < 5 || memcmp(text, "\\bin", 4) != 0) return -1;
    int64_t count = 0;
    for (int32_t i = 4; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        count = count * 10 + (text[i] - '0');
        if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
    }
    return (int32_t)count;
}

// Adds bytes to the picture's data, growing its block as the bytes come, so
// that a declared size larger than the input allocates nothing for it.
bool AppendPictureBytes(RtfInstance* inst, const uint8_t* bytes, int32_t count)
{
    if (count <= 0) return true;
    if (inst->pictCount < 0) inst->pictCount = 0;
    int64_t need = (int64_t)inst->pictCount + count;
    if (need > 0x7FFFFFF0) return false;
    if (need > inst->pictDataCapacity) {
        int64_t cap = inst->pictDataCapacity > 0 ? inst->pictDataCapacity : 256;
        while (cap < need) cap *= 2;
        if (cap > 0x7FFFFFF0) cap = need;
        HGLOBAL block = inst->pictData ? GlobalReAlloc(inst->pictData, (SIZE_T)cap, GMEM_MOVEABLE)
                                       : GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)cap);
        if (!block) return false;
        inst->pictData = block;
        inst->pictDataCapacity = (int32_t)cap;
    }
    auto* out = (uint8_t*)GlobalLock(inst->pictData);
    if (!out) return false;
    memcpy(out + inst->pictCount, bytes, (size_t)count);
    GlobalUnlock(inst->pictData);
    inst->pictCount += count;
    return true;
}

// Takes the count bytes of "\bin" data from the input (first: a byte already
// read that is the first of them, or -1). Inside a picture they are its data
// (replacing any data text before them); elsewhere they are skipped.
void ReadBinaryData(RtfInstance* inst, int32_t count, int first)
{
    bool keep = InPictureData(inst);
    if (keep) inst->pictCount = 0;
    uint8_t chunk[4096];
    int32_t held = 0;
    for (int32_t i = 0; i < count; ++i) {
        int c = (i == 0 && first >= 0) ? first : GetByte(inst);
        if (c < 0) break;
        if (!keep) continue;
        chunk[held++] = (uint8_t)c;
        if (held == (int32_t)sizeof chunk) {
            if (!AppendPictureBytes(inst, chunk, held)) keep = false;
            held = 0;
        }
    }
    if (keep && held) AppendPictureBytes(inst, chunk, held);
}

// The tokenizer shared by the file and the memory reader: the two differ only
// in where the bytes come from.
void ScanToken(RtfInstance* inst, RtfToken* token)
{
    token->zero = 0;
    CarryText(inst, &inst->run.text, inst->run.length, &inst->carryRun, &inst->carryRunCapacity);
    if (!inst->run.text) inst->run.length = 0;
    CarryText(inst, &inst->style.name, inst->style.nameLength, &inst->carryStyle, &inst->carryStyleCapacity);
    if (!inst->style.name) inst->style.nameLength = 0;
    if (inst->endOfInput && !inst->reread) {
        token->code = RTF_TOKEN_END;
        token->last = -1;
        if (inst->tokenText && inst->capacity > 0) inst->tokenText[0] = 0;
        return;
    }
    int32_t n = 0;
    int32_t wordChars = 0;
    bool textPart = false;
    bool word = true;   // until the token's first characters tell
    auto put = [&](uint8_t c) {
        // Only a control word is cut: what a brace or a semicolon carries is text.
        if (word && !textPart && wordChars >= RTF_WORD_LIMIT) return;   // over-long word: cut
        if (n + 2 > inst->capacity && !TokenRoom(inst, n + 2)) return;   // token limit: cut
        inst->tokenText[n++] = c;
        if (!textPart) ++wordChars;
    };

    int c;
    if (inst->firstToken) {
        inst->firstToken = 0;
        do c = GetByte(inst);
        while (c == '\r' || c == '\n');
        if (c < 0) {
            token->code = RTF_TOKEN_END;
            token->last = -1;
            inst->tokenText[0] = 0;
            return;
        }
    } else {
        c = inst->lastChar;
    }
    if (c == '\t') {
        for (const char* p = "\\tab"; *p; ++p) put((uint8_t)*p);
        textPart = true;
        put(' ');
    } else if (c == '\\') {
        put('\\');
        if (inst->pending) {
            inst->pending = 0;
            put(inst->pendingChar);
            if (inst->pendingChar == ' ') textPart = true;
        }
    } else {
        put((uint8_t)c);
        if (c == ' ') textPart = true;
    }

    // A control word (a backslash and a letter) ends where its text begins:
    // at a space, a line end or an escape. Its token then carries one space
    // between the word and the text, so that the word's number and its text
    // are told apart the same way whatever ended the word. Any other token
    // (a brace, a semicolon, a control symbol) has no word to end, and line
    // ends in it are not text.
    word = n >= 2 && inst->tokenText && inst->tokenText[0] == '\\' && IsLetter(inst->tokenText[1]);
    auto beginText = [&]() {
        if (textPart) return;
        textPart = true;
        if (word) put(' ');
    };

    uint8_t endChar = ' ';
    inst->binToken = 0;
    for (;;) {
        if (inst->stop) break;
        if (textPart) TakeTextStretch(inst, &n);
        else TakeWordStretch(inst, &n, &wordChars, word);
        if (inst->stop) break;
        c = GetByte(inst);
        if (c < 0) break;
        if (word && !textPart && !inst->binToken && !IsLetter((uint8_t)c) && !(c >= '0' && c <= '9') && c != '-') {
            int32_t count = BinaryCount(inst->tokenText, n);
            if (count >= 0) {
                // "\bin N": the N bytes after the word's delimiter are binary
                // data, never RTF (bounded by the input); the text after them
                // is the word's text as usual.
                bool delimiter = c == ' ' || c == '\r' || c == '\n';
                inst->binToken = 1;
                if (count > 0 || delimiter) {
                    ReadBinaryData(inst, count, delimiter ? -1 : c);
                    textPart = true;
                    put(' ');
                    continue;
                }
                ReadBinaryData(inst, 0, -1);   // "\bin0": no data; c is read as usual
            }
        }
        if (c == '\\') {
            int d = GetByte(inst);
            if (d < 0) break;
            if (d == '\'') {
                // Two hexadecimal digits give one byte. An escape cut short
                // gives the value of the digit it has (none: nothing), and the
                // character that cut it is read as usual.
                int h1 = GetByte(inst);
                if (h1 < 0) break;
                if (!IsHex(h1)) {
                    Unget(inst, h1);
                    continue;
                }
                int h2 = GetByte(inst);
                beginText();
                if (h2 < 0) {
                    put((uint8_t)RtfHexDigitValue((char)h1));
                    break;
                }
                if (!IsHex(h2)) {
                    put((uint8_t)RtfHexDigitValue((char)h1));
                    Unget(inst, h2);
                    continue;
                }
                put((uint8_t)(RtfHexDigitValue((char)h1) * 16 + RtfHexDigitValue((char)h2)));
                continue;
            }
            if (d == '\\' || d == '{' || d == '}') {
                beginText();
                put((uint8_t)d);
                continue;
            }
            if (d == '~') {
                beginText();
                put(' ');
                continue;
            }
            endChar = '\\';
            inst->pending = 1;
            inst->pendingChar = (uint8_t)d;
            break;
        }
        if (c == '{' || c == '}' || c == '\t' || (c == ';' && !textPart)) {
            endChar = (uint8_t)c;
            break;
        }
        if (c == ' ') {
            textPart = true;
            put(' ');
            continue;
        }
        if (c == '\r' || c == '\n') {
            // A line end ends a control word as a space does (CR LF, LF and
            // CR alike); elsewhere it is dropped.
            if (!textPart && word) {
                textPart = true;
                put(' ');
            }
            continue;
        }
        put((uint8_t)c);
    }
    inst->lastChar = endChar;
    if (!inst->tokenText) {
        token->code = RTF_TOKEN_END;
        token->last = -1;
        return;
    }
    inst->tokenText[n] = endChar;   // room for it was kept by put()
    if (n == 0) inst->tokenText[0] = 0;
    RtfClassifyToken((const char*)inst->tokenText, inst, n - 1, token);
}

// Reports the run's text with RTFN_TEXT: in a text destination, or in any
// destination when `always`.
bool IsTextDestination(int32_t dest)
{
    return dest == 0 || dest == RTFKW_FIELD || dest == RTFKW_PNTEXT || dest == RTFKW_HEADER ||
           dest == RTFKW_FOOTER;
}

void ReportText(HWND hwnd, RtfInstance* inst, bool always)
{
    if (inst->run.text && inst->run.length > 0 && (always || IsTextDestination(inst->dest)))
        RtfNotifyParent(hwnd, RTFN_TEXT, inst, (uint32_t)(uintptr_t)&inst->run);
}

// Text written after a word whose action has no use for it is document text
// all the same: in a text destination it becomes the run's text and is
// reported. Without text the run is left as it was.
void ReportWordText(HWND hwnd, RtfInstance* inst)
{
    if (inst->stop || !IsTextDestination(inst->dest)) return;
    RtfCharRun tmp = {};
    RtfWordText((const char*)inst->tokenText, &tmp, inst);
    if (!tmp.text) return;
    inst->run.text = tmp.text;
    inst->run.length = tmp.length;
    ReportText(hwnd, inst, false);
}

// The characters after a brace or a semicolon in its token are text.
void ReportTokenText(HWND hwnd, RtfInstance* inst, int32_t from, bool always)
{
    int32_t last = inst->token.last;
    if (inst->stop || last < from) return;
    if (!always && !IsTextDestination(inst->dest)) return;
    inst->run.text = (char*)inst->tokenText + from;
    inst->run.length = last - from + 1;
    ReportText(hwnd, inst, always);
}

void SaveDestination(RtfInstance* inst)
{
    inst->savedDest[1] = inst->savedDest[0];
    inst->destLevel[2] = inst->destLevel[1];
    inst->savedDest[0] = inst->dest;
    inst->destLevel[1] = inst->destLevel[0];
}

void RestoreDestination(RtfInstance* inst)
{
    inst->dest = inst->savedDest[0];
    inst->destLevel[0] = inst->destLevel[1];
    inst->savedDest[0] = inst->savedDest[1];
    inst->destLevel[1] = inst->destLevel[2];
    inst->savedDest[1] = 0;
    inst->destLevel[2] = 0;
}

// A destination word: the destination's group is the one that holds the
// word, so it ends when the level returns to the level outside that group.
void OpenDestination(RtfInstance* inst, int32_t word)
{
    inst->dest = word;
    inst->destLevel[0] = inst->level - 1;
}

void ClearPicture(RtfInstance* inst)
{
    memset(&inst->pict, 0, sizeof inst->pict);
    memset(&inst->bitmap, 0, sizeof inst->bitmap);
    inst->pictCount = 0;
}

// Closing a picture group: a bitmap or a metafile picture is handed on.
void FinishPicture(HWND hwnd, RtfInstance* inst)
{
    const uint8_t* bytes = nullptr;
    if (inst->pictData && inst->pictCount > 0) bytes = (const uint8_t*)GlobalLock(inst->pictData);
    int32_t count = bytes ? inst->pictCount : 0;
    if (inst->pictKind == 1) {
        BITMAP bm = inst->bitmap;
        bm.bmBits = nullptr;
        HBITMAP h = (bm.bmWidth > 0 && bm.bmHeight > 0) ? CreateBitmapIndirect(&bm) : nullptr;
        if (h) {
            if (count > 0) SetBitmapBits(h, (DWORD)count, bytes);
            inst->pict.pictWidth = inst->pict.width;
            inst->pict.pictHeight = inst->pict.height;
            inst->pict.bitmap = h;
            RtfNotifyParent(hwnd, RTFN_PICTEND, inst, (uint32_t)(uintptr_t)&inst->pict);
            DeleteObject(h);
            inst->pict.bitmap = nullptr;
        }
    } else if (inst->pictKind == 2 && count > 0) {
        const uint8_t* body = bytes;
        int32_t n = count;
        uint32_t key = 0;
        if (count >= 4) memcpy(&key, bytes, 4);
        if (count >= 22 && key == 0x9AC6CDD7u) {
            memcpy(inst->pict.placeable, bytes, 22);
            body += 22;
            n -= 22;
        } else {
            memset(inst->pict.placeable, 0, sizeof inst->pict.placeable);
        }
        // A metafile of no bytes cannot be handed on (its block cannot be locked).
        HGLOBAL block = n > 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n) : nullptr;
        inst->metaBits = block ? (uint8_t*)GlobalLock(block) : nullptr;
        if (inst->metaBits) {
            memcpy(inst->metaBits, body, n);
            uint16_t ext[2] = {0, 0};
            if (RtfFindMetaRecord(inst->metaBits, n, 0x20C, ext)) {
                inst->pict.pictHeight = (int16_t)ext[0];
                inst->pict.pictWidth = (int16_t)ext[1];
            }
            GlobalUnlock(block);
            inst->metaBits = nullptr;
            inst->pict.bits = block;
            RtfNotifyParent(hwnd, RTFN_PICTREADY, inst, (uint32_t)(uintptr_t)&inst->pict);
            inst->pict.bits = nullptr;   // the block is the parent's now
        } else if (block) {
            GlobalFree(block);
        }
    }
    if (bytes) GlobalUnlock(inst->pictData);
    inst->pictCount = 0;
}

void CloseBrace(HWND hwnd, RtfInstance* inst)
{
    --inst->level;
    inst->run.attrs &= ~inst->groupAttrs;
    if (inst->styleOpen) {
        RtfNotifyParent(hwnd, RTFN_STYLEENTRY, inst, (uint32_t)(uintptr_t)&inst->style);
        inst->styleOpen = 0;
    }
    if (inst->stop) return;
    // "\*" marks the group that holds it: leaving that group ends the skip.
    if (inst->ignoreDest && inst->level <= inst->ignoreLevel) {
        inst->ignoreDest = 0;
        inst->run.attrs &= ~RTF_ATTR_HIDDEN;
        RtfNotifyParent(hwnd, RTFN_IGNOREDESTEND, inst, 0);
    }
    if (inst->dest != 0 && inst->level == inst->destLevel[0]) {
        int32_t d = inst->dest;
        uint32_t runParam = (uint32_t)(uintptr_t)&inst->run;
        switch (d) {
        case RTFKW_COLORTBL: RtfNotifyParent(hwnd, RTFN_COLORTABLEEND, inst, 0); break;
        case RTFKW_FIELD:
            inst->fieldEdit = 0;
            RtfNotifyParent(hwnd, RTFN_FIELDEND, inst, 0);
            break;
        case RTFKW_FONTTBL: RtfNotifyParent(hwnd, RTFN_FONTTABLEEND, inst, 0); break;
        case RTFKW_FOOTER: RtfNotifyParent(hwnd, RTFN_FOOTEREND, inst, runParam); break;
        case RTFKW_FOOTERF: RtfNotifyParent(hwnd, RTFN_FOOTERFEND, inst, runParam); break;
        case RTFKW_FOOTERL: RtfNotifyParent(hwnd, RTFN_FOOTERLEND, inst, runParam); break;
        case RTFKW_FOOTERR: RtfNotifyParent(hwnd, RTFN_FOOTERREND, inst, runParam); break;
        case RTFKW_HEADER: RtfNotifyParent(hwnd, RTFN_HEADEREND, inst, runParam); break;
        case RTFKW_HEADERF: RtfNotifyParent(hwnd, RTFN_HEADERFEND, inst, runParam); break;
        case RTFKW_HEADERL: RtfNotifyParent(hwnd, RTFN_HEADERLEND, inst, runParam); break;
        case RTFKW_HEADERR: RtfNotifyParent(hwnd, RTFN_HEADERREND, inst, runParam); break;
        case RTFKW_INFO: RtfNotifyParent(hwnd, RTFN_INFOEND, inst, 0); break;
        case RTFKW_PICT: FinishPicture(hwnd, inst); break;
        case RTFKW_PNTEXT: RtfNotifyParent(hwnd, RTFN_PNTEXTEND, inst, 0); break;
        case RTFKW_STYLESHEET: RtfNotifyParent(hwnd, RTFN_STYLESHEETEND, inst, 0); break;
        default: break;
        }
        if (d == RTFKW_FIELD || d == RTFKW_PICT || d == RTFKW_PNTEXT) {
            RestoreDestination(inst);
        } else {
            inst->dest = 0;
            inst->destLevel[0] = 0;
        }
        if (d == RTFKW_PICT) inst->pictKind = 0;
        if (inst->stop) return;
    }
    if (inst->dateKind && inst->level == inst->dateLevel) {
        static const UINT kDateCodes[] = {RTFN_CREATIM, RTFN_REVTIM, RTFN_PRINTIM};
        RtfNotifyParent(hwnd, kDateCodes[inst->dateKind - 1], inst, (uint32_t)(uintptr_t)&inst->date);
        memset(&inst->date, 0, sizeof inst->date);
        inst->dateKind = 0;
        if (inst->stop) return;
    }
    if (inst->fieldPart && inst->level == inst->fieldPartLevel) {
        UINT code = inst->fieldPart == 1 ? RTFN_FLDINSTEND : RTFN_FLDRSLTEND;
        inst->fieldPart = 0;
        RtfNotifyParent(hwnd, code, inst, (uint32_t)(uintptr_t)&inst->run);
        if (inst->stop) return;
    }
    if (inst->formatCount > 0) inst->run = inst->formats[--inst->formatCount];
    if (inst->dest == RTFKW_FONTTBL) {
        // Inside the font table the characters after an inner group of an
        // entry (its panose number, say) are the entry's name, as after a
        // family word; they are no text of the document.
        const char* name = (const char*)inst->tokenText + 1;
        int32_t length = inst->token.last;
        int32_t blank = 0;
        while (blank < length && name[blank] == ' ') ++blank;
        if (blank < length) {
            inst->font.name = (char*)name;
            inst->font.nameLength = length;
            RtfNotifyParent(hwnd, RTFN_FONTENTRY, inst, (uint32_t)(uintptr_t)&inst->font);
        }
        return;
    }
    if (inst->dest == RTFKW_PICT) {
        // Inside a picture the characters after an inner group (a "\*"
        // group before the data, say) are more of the picture's data text,
        // never document text.
        int32_t last = inst->token.last;
        if (last >= 1 && InPictureData(inst)) {
            inst->run.text = (char*)inst->tokenText + 1;
            inst->run.length = last;
            DecodeHexData(inst);
            inst->run.text = nullptr;
            inst->run.length = 0;
        }
        return;
    }
    // Characters behind the brace are text, a single space too (line ends
    // are not kept in the token).
    ReportTokenText(hwnd, inst, 1, true);
}

void OpenBrace(HWND hwnd, RtfInstance* inst)
{
    ++inst->level;
    inst->semicolons = 0;
    if (inst->dest == RTFKW_STYLESHEET) {
        inst->styleOpen = 1;
        inst->style.attrs = 0;
        inst->style.alignment = 0;
        inst->style.font = 0;
        inst->style.size = 0;
        inst->style.leftIndent = 0;
        inst->style.rightIndent = 0;
        inst->style.basedOn = -1;
        inst->style.next = -1;
    }
    inst->groupAttrs = 0;
    if (inst->formatCount < 3) {
        // A saved format keeps no text: the token it pointed into is gone
        // by the time the format comes back.
        RtfCharRun saved = inst->run;
        saved.text = nullptr;
        saved.length = 0;
        inst->formats[inst->formatCount++] = saved;
    }
    // A group may begin with text: it is the group's first text.
    ReportTokenText(hwnd, inst, 1, false);
}

uint32_t AttrOfWord(int32_t w)
{
    switch (w) {
    case RTFKW_B: return RTF_ATTR_BOLD;
    case RTFKW_I: return RTF_ATTR_ITALIC;
    case RTFKW_STRIKE: return RTF_ATTR_STRIKE;
    case RTFKW_SCAPS: return RTF_ATTR_SCAPS;
    case RTFKW_CAPS: return RTF_ATTR_CAPS;
    case RTFKW_V: return RTF_ATTR_HIDDEN;
    case RTFKW_UL: return RTF_ATTR_UNDERLINE;
    default: return 0;
    }
}

// The actions of the words while the current destination is the style
// sheet; false when the word has none there.
bool StyleAction(RtfInstance* inst, int32_t w, int32_t n, const char* text)
{
    RtfStyleRecord& s = inst->style;
    uint32_t attr = AttrOfWord(w);
    switch (w) {
    case RTFKW_QL: s.alignment = 1; break;
    case RTFKW_QR: s.alignment = 2; break;
    case RTFKW_QC: s.alignment = 3; break;
    case RTFKW_QJ: s.alignment = 4; break;
    case RTFKW_LI:
    case RTFKW_FI: s.leftIndent = n; break;
    case RTFKW_RI: s.rightIndent = Abs32(n); break;
    case RTFKW_FS: s.size = n; break;
    case RTFKW_LANG: s.language = n; break;
    case RTFKW_S: s.number = n; break;
    case RTFKW_SBASEDON: s.basedOn = n; break;
    case RTFKW_SNEXT: s.next = n; break;
    default:
        if (!attr) return false;
        s.attrs |= attr;
        break;
    }
    RtfCharRun tmp = {};
    RtfWordText(text, &tmp, inst);
    s.name = tmp.text;
    s.nameLength = tmp.length;
    return true;
}

void WordAction(HWND hwnd, RtfInstance* inst)
{
    const char* text = (const char*)inst->tokenText;
    int32_t last = inst->token.last;
    int32_t w = inst->token.code;
    int32_t n = (w >= 0) ? RtfWordParam(text, last) : -1;
    RtfCharRun& run = inst->run;
    auto runText = [&]() { RtfWordText(text, &run, inst); };
    auto raise = [&](UINT code, uint32_t value) { RtfNotifyParent(hwnd, code, inst, value); };

    if (inst->dest == RTFKW_STYLESHEET && w >= 0 && StyleAction(inst, w, n, text)) return;

    if (uint32_t attr = AttrOfWord(w)) {
        int len = gKeywordLength[w];
        bool off = (1 + len <= last) && text[1 + len] == '0';
        if (off) run.attrs &= ~attr;
        else run.attrs |= attr;
        if (inst->level > 1) {
            if (off) inst->groupAttrs &= ~attr;
            else inst->groupAttrs |= attr;
        }
        runText();
        ReportText(hwnd, inst, false);
        return;
    }

    switch (w) {
    case RTFKW_PLAIN:
        run.attrs = 0;
        run.size = 24;
        run.color = 0;
        run.up = run.dn = 0;
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_F:
        if (inst->dest == RTFKW_FONTTBL) inst->font.number = n;
        else run.font = n;
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_FS:
    case RTFKW_CF:
        (w == RTFKW_FS ? run.size : run.color) = n;
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_UP:
    case RTFKW_DN:
        if (w == RTFKW_UP) {
            run.up = n;
            if (n != 0) run.dn = 0;
        } else {
            run.dn = n;
            if (n != 0) run.up = 0;
        }
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_SUPER:
    case RTFKW_SUB: {
        int32_t shift = run.size / 3;
        if (w == RTFKW_SUPER) {
            run.up = shift;
            if (shift) run.dn = 0;
        } else {
            run.dn = shift;
            if (shift) run.up = 0;
        }
        runText();
        ReportText(hwnd, inst, false);
        break;
    }
    case RTFKW_DEFF:
        inst->defaultFont = n;
        run.font = n;
        raise(RTFN_DEFF, Low16(n));
        ReportWordText(hwnd, inst);
        break;
    case RTFKW_RTF:
        inst->formatCount = 0;
        inst->defaultFont = 0;
        ReportWordText(hwnd, inst);
        break;
    case RTFKW_FONTTBL: OpenDestination(inst, w); raise(RTFN_FONTTABLE, 0); break;
    case RTFKW_COLORTBL: OpenDestination(inst, w); raise(RTFN_COLORTABLE, 0); break;
    case RTFKW_STYLESHEET: OpenDestination(inst, w); raise(RTFN_STYLESHEET, 0); break;
    case RTFKW_INFO: OpenDestination(inst, w); raise(RTFN_INFO, 0); break;
    case RTFKW_HEADER:
    case RTFKW_HEADERL:
    case RTFKW_HEADERR:
    case RTFKW_HEADERF:
    case RTFKW_FOOTER:
    case RTFKW_FOOTERL:
    case RTFKW_FOOTERR:
    case RTFKW_FOOTERF: {
        UINT code = 0;
        switch (w) {
        case RTFKW_HEADER: code = RTFN_HEADER; break;
        case RTFKW_HEADERL: code = RTFN_HEADERL; break;
        case RTFKW_HEADERR: code = RTFN_HEADERR; break;
        case RTFKW_HEADERF: code = RTFN_HEADERF; break;
        case RTFKW_FOOTER: code = RTFN_FOOTER; break;
        case RTFKW_FOOTERL: code = RTFN_FOOTERL; break;
        case RTFKW_FOOTERR: code = RTFN_FOOTERR; break;
        default: code = RTFN_FOOTERF; break;
        }
        OpenDestination(inst, w);
        raise(code, 0);
        // The header's and footer's own text is reported; the text of the
        // other kinds stays with the run for their end.
        runText();
        ReportText(hwnd, inst, false);
        break;
    }
    case RTFKW_FIELD:
    case RTFKW_PNTEXT:
        SaveDestination(inst);
        OpenDestination(inst, w);
        if (w == RTFKW_FIELD) inst->fieldEdit = 0;
        raise(w == RTFKW_FIELD ? RTFN_FIELD : RTFN_PNTEXT, 0);
        ReportWordText(hwnd, inst);
        break;
    case RTFKW_PICT:
        SaveDestination(inst);
        OpenDestination(inst, w);
        ClearPicture(inst);
        inst->pictKind = 0;
        raise(RTFN_PICT, 0);
        break;
    case RTFKW_FLDINST:
    case RTFKW_FLDRSLT:
        inst->fieldPart = (w == RTFKW_FLDINST) ? 1 : 2;
        inst->fieldPartLevel = inst->level - 1;
        raise(w == RTFKW_FLDINST ? RTFN_FLDINST : RTFN_FLDRSLT, 0);
        runText();
        ReportText(hwnd, inst, true);
        break;
    case RTFKW_CREATIM:
    case RTFKW_REVTIM:
    case RTFKW_PRINTIM:
        inst->dateKind = (w == RTFKW_CREATIM) ? 1 : (w == RTFKW_REVTIM) ? 2 : 3;
        inst->dateLevel = inst->level - 1;
        ReportWordText(hwnd, inst);
        break;
    case RTFKW_YR: inst->date.year = n; ReportWordText(hwnd, inst); break;
    case RTFKW_MO: inst->date.month = n; ReportWordText(hwnd, inst); break;
    case RTFKW_DY: inst->date.day = n; ReportWordText(hwnd, inst); break;
    case RTFKW_HR: inst->date.hour = n; ReportWordText(hwnd, inst); break;
    case RTFKW_MIN: inst->date.minute = n; ReportWordText(hwnd, inst); break;
    case RTFKW_SEC: inst->date.second = n; ReportWordText(hwnd, inst); break;
    case RTFKW_RED: inst->red = n; ReportWordText(hwnd, inst); break;
    case RTFKW_GREEN: inst->green = n; ReportWordText(hwnd, inst); break;
    case RTFKW_BLUE:
        inst->blue = n;
        inst->color.number = inst->semicolons;
        inst->color.color = RGB((BYTE)inst->red, (BYTE)inst->green, (BYTE)inst->blue);
        raise(RTFN_COLORENTRY, (uint32_t)(uintptr_t)&inst->color);
        ReportWordText(hwnd, inst);
        break;
    case RTFKW_FNIL:
    case RTFKW_FROMAN:
    case RTFKW_FSWISS:
    case RTFKW_FMODERN:
    case RTFKW_FSCRIPT:
    case RTFKW_FDECOR:
    case RTFKW_FTECH:
    case RTFKW_FCHARSET:
    case RTFKW_FPRQ: {
        switch (w) {
        case RTFKW_FNIL: inst->font.family = 7; break;
        case RTFKW_FROMAN: inst->font.family = 3; break;
        case RTFKW_FSWISS: inst->font.family = 1; break;
        case RTFKW_FMODERN: inst->font.family = 2; break;
        case RTFKW_FSCRIPT: inst->font.family = 4; break;
        case RTFKW_FDECOR: inst->font.family = 5; break;
        case RTFKW_FTECH: inst->font.family = 6; break;
        default: break;
        }
        RtfCharRun tmp = {};
        RtfWordText(text, &tmp, inst);
        if (tmp.text) {
            inst->font.name = tmp.text;
            inst->font.nameLength = tmp.length;
            raise(RTFN_FONTENTRY, (uint32_t)(uintptr_t)&inst->font);
        }
        break;
    }
    case RTFKW_TITLE:
    case RTFKW_SUBJECT:
    case RTFKW_OPERATOR:
    case RTFKW_AUTHOR:
    case RTFKW_KEYWORDS:
    case RTFKW_DOCCOMM: {
        RtfCharRun tmp = {};
        RtfWordText(text, &tmp, inst);
        inst->text.text = tmp.text;
        inst->text.length = tmp.length;
        UINT code = w == RTFKW_TITLE      ? RTFN_TITLE
                    : w == RTFKW_SUBJECT  ? RTFN_SUBJECT
                    : w == RTFKW_OPERATOR ? RTFN_OPERATOR
                    : w == RTFKW_AUTHOR   ? RTFN_AUTHOR
                    : w == RTFKW_KEYWORDS ? RTFN_KEYWORDS
                                          : RTFN_DOCCOMM;
        raise(code, (uint32_t)(uintptr_t)&inst->text);
        break;
    }
    // The words below report the text after them as the words above do.
    case RTFKW_VERN: raise(RTFN_VERN, (uint32_t)RtfWordParamSigned(text, last)); ReportWordText(hwnd, inst); break;
    case RTFKW_VERSION: raise(RTFN_VERSION, (uint32_t)RtfWordParamSigned(text, last)); ReportWordText(hwnd, inst); break;
    case RTFKW_PAPERW: raise(RTFN_PAPERW, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_PAPERH: raise(RTFN_PAPERH, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_MARGL: raise(RTFN_MARGL, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_MARGR: raise(RTFN_MARGR, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_MARGT: raise(RTFN_MARGT, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_MARGB: raise(RTFN_MARGB, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_PGNSTART: raise(RTFN_PGNSTART, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_FOOTERY: raise(RTFN_FOOTERY, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_HEADERY: raise(RTFN_HEADERY, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_DEFTAB: raise(RTFN_DEFTAB, Low16(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_LANDSCAPE: raise(RTFN_LANDSCAPE, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_LI:
    case RTFKW_FI:
    case RTFKW_RI:
    case RTFKW_LANG:
        if (w == RTFKW_LI) raise(RTFN_LI, Low16Signed(n));
        else if (w == RTFKW_FI) raise(RTFN_FI, Low16Signed(n));
        else if (w == RTFKW_RI) raise(RTFN_RI, Low16Signed(Abs32(n)));
        else raise(RTFN_LANG, Low16(n));
        runText();
        ReportText(hwnd, inst, true);
        break;
    case RTFKW_SL:
        raise(RTFN_SL, Low16Signed(n));
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_TX:
    case RTFKW_ABSW:
        raise(w == RTFKW_TX ? RTFN_TX : RTFN_ABSW, Low16Signed(n));
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_CELLX: raise(RTFN_CELLX, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_TRGAPH: raise(RTFN_TRGAPH, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_TRLEFT: raise(RTFN_TRLEFT, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_FLDWIDTH: raise(RTFN_FLDWIDTH, Low16Signed(n)); ReportWordText(hwnd, inst); break;
    case RTFKW_PARD:
        run.attrs &= ~RTF_ATTR_HIDDEN;
        raise(RTFN_SL, 0);
        if (inst->stop) break;
        raise(RTFN_QL, 0);
        if (inst->stop) break;
        raise(RTFN_PARD, 0);
        runText();
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_QL:
    case RTFKW_QR:
    case RTFKW_QC:
    case RTFKW_QJ:
        raise(w == RTFKW_QL ? RTFN_QL : w == RTFKW_QR ? RTFN_QR : w == RTFKW_QC ? RTFN_QC : RTFN_QJ, 0);
        runText();
        ReportText(hwnd, inst, true);
        break;
    case RTFKW_PAR:
    case RTFKW_TAB: {
        bool textDest = IsTextDestination(inst->dest);
        if (textDest && !(run.text && run.length > 0)) {
            run.text = nullptr;
            run.length = 0;
            raise(RTFN_TEXT, (uint32_t)(uintptr_t)&run);
            if (inst->stop) break;
        }
        raise(w == RTFKW_PAR ? RTFN_PAR : RTFN_TAB, 0);
        if (inst->stop) break;
        runText();
        if (w == RTFKW_PAR) {
            if (textDest) raise(RTFN_TEXT, (uint32_t)(uintptr_t)&run);
        } else {
            ReportText(hwnd, inst, false);
        }
        break;
    }
    case RTFKW_LINE: raise(RTFN_LINE, 0); runText(); ReportText(hwnd, inst, true); break;
    case RTFKW_PAGE: raise(RTFN_PAGE, 0); runText(); ReportText(hwnd, inst, true); break;
    case RTFKW_PAGEBB: raise(RTFN_PAGEBB, 0); runText(); ReportText(hwnd, inst, true); break;
    case RTFKW_CELL: raise(RTFN_CELL, 0); runText(); ReportText(hwnd, inst, false); break;
    case RTFKW_INTBL: raise(RTFN_INTBL, 0); runText(); ReportText(hwnd, inst, false); break;
    case RTFKW_ROW: raise(RTFN_ROW, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_TROWD: raise(RTFN_TROWD, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_TQR: raise(RTFN_TQR, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_TQC: raise(RTFN_TQC, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_TQDEC: raise(RTFN_TQDEC, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_FLDDIRTY: raise(RTFN_FLDDIRTY, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_FLDMULI: raise(RTFN_FLDMULI, 0); ReportWordText(hwnd, inst); break;
    case RTFKW_STAR:
        if (!inst->ignoreDest) inst->ignoreLevel = inst->level - 1;
        inst->ignoreDest = 1;
        raise(RTFN_IGNOREDEST, 0);
        break;
    case RTFKW_HYPHEN:
        // The optional hyphen is dropped; what follows it is text.
        if (last >= 2) {
            run.text = (char*)text + 2;
            run.length = last - 1;
        } else {
            run.text = nullptr;
            run.length = 0;
        }
        ReportText(hwnd, inst, false);
        break;
    case RTFKW_FLDEDIT: inst->fieldEdit = 1; ReportWordText(hwnd, inst); break;
    case RTFKW_WBITMAP:
        inst->pictKind = 1;
        ClearPicture(inst);
        inst->bitmap.bmType = n;
        break;
    case RTFKW_WMETAFILE: inst->pictKind = 2; break;
    case RTFKW_PICW: inst->bitmap.bmWidth = n; inst->pict.width = n; break;
    case RTFKW_PICH: inst->bitmap.bmHeight = n; inst->pict.height = n; break;
    case RTFKW_WBMWIDTHBYTES: inst->bitmap.bmWidthBytes = n; break;
    case RTFKW_WBMPLANES: inst->bitmap.bmPlanes = (WORD)n; break;
    case RTFKW_WBMBITSPIXEL: inst->bitmap.bmBitsPixel = (WORD)n; break;
    case RTFKW_PICWGOAL:
    case RTFKW_PICW_GOAL:
    case RTFKW_PICHGOAL:
    case RTFKW_PICH_GOAL:
    case RTFKW_PICCROPL:
    case RTFKW_PICCROPT:
    case RTFKW_PICCROPR:
    case RTFKW_PICCROPB:
    case RTFKW_PICSCALEX:
    case RTFKW_PICSCALEY:
        switch (w) {
        case RTFKW_PICWGOAL:
        case RTFKW_PICW_GOAL: inst->pict.goalWidth = n; break;
        case RTFKW_PICHGOAL:
        case RTFKW_PICH_GOAL: inst->pict.goalHeight = n; break;
        case RTFKW_PICCROPL: inst->pict.cropLeft = n; break;
        case RTFKW_PICCROPT: inst->pict.cropTop = n; break;
        case RTFKW_PICCROPR: inst->pict.cropRight = n; break;
        case RTFKW_PICCROPB: inst->pict.cropBottom = n; break;
        case RTFKW_PICSCALEX: inst->pict.scaleX = n; break;
        default: inst->pict.scaleY = n; break;
        }
        runText();
        if (InPictureData(inst)) RtfHexToBytes(inst);
        break;
    case RTFKW_BKMKSTART:
    case RTFKW_BKMKEND:
        break;   // the text after them is the bookmark's name
    case RTFKW_BREAK: ReportWordText(hwnd, inst); break;
    case RTFKW_S: inst->style.number = n; ReportWordText(hwnd, inst); break;
    case RTFKW_SBASEDON:
    case RTFKW_SNEXT: {
        (w == RTFKW_SBASEDON ? inst->style.basedOn : inst->style.next) = n;
        RtfCharRun tmp = {};
        RtfWordText(text, &tmp, inst);
        inst->style.name = tmp.text;
        inst->style.nameLength = tmp.length;
        break;
    }
    default:
        // "comment", "facingp", "gutter", "nextfile", "ogutter" and unknown words.
        runText();
        if (inst->dest == RTFKW_PICT) {
            // After "\bin" the picture's data are the bytes already taken.
            if (!inst->binToken && InPictureData(inst)) RtfHexToBytes(inst);
        } else {
            ReportText(hwnd, inst, false);
        }
        break;
    }
}

bool TokenOk(RtfInstance* inst) { return !inst->stop; }

void ReadLoop(HWND hwnd, RtfInstance* inst, bool fromFile, int32_t* lastCode, bool* docClosed)
{
    for (;;) {
        if (fromFile) RtfNextTokenFile(inst, &inst->token);
        else RtfNextTokenMemory(inst, &inst->token);
        if (!TokenOk(inst)) break;
        int32_t code = inst->token.code;
        *lastCode = code;
        if (code == RTF_TOKEN_OPEN) {
            RtfTranslateToken(hwnd, inst);
            if (!TokenOk(inst)) break;
            int ended = fromFile ? RtfReadGroupFile(hwnd, inst) : RtfReadGroupMemory(hwnd, inst);
            if (!TokenOk(inst)) break;
            if (!ended) {
                *lastCode = RTF_TOKEN_END;
                break;
            }
            RtfTranslateToken(hwnd, inst);
            *lastCode = RTF_TOKEN_OPEN;   // an inner group closed, not the document
        } else if (RtfIsContentToken(inst, &inst->token)) {
            RtfTranslateToken(hwnd, inst);
        } else {
            if (code == RTF_TOKEN_CLOSE) *docClosed = true;
            break;
        }
        if (!TokenOk(inst)) break;
        if (fromFile && inst->endOfInput) break;
    }
}

int ReadGroup(HWND hwnd, RtfInstance* inst, bool fromFile)
{
    // Nested groups are followed with a depth count, not by recursion, so a
    // document of many open braces cannot exhaust the stack.
    int32_t depth = 0;
    for (;;) {
        if (fromFile) RtfNextTokenFile(inst, &inst->token);
        else RtfNextTokenMemory(inst, &inst->token);
        if (!TokenOk(inst)) return 0;
        int32_t code = inst->token.code;
        if (code == RTF_TOKEN_END) return 0;
        if (code == RTF_TOKEN_CLOSE) {
            if (depth == 0) return 1;
            RtfTranslateToken(hwnd, inst);
            --depth;
            continue;
        }
        RtfTranslateToken(hwnd, inst);
        if (code == RTF_TOKEN_OPEN) ++depth;
    }
}

bool AllocTokenBuffer(RtfInstance* inst)
{
    inst->buffer = GlobalAlloc(GMEM_MOVEABLE, 1024);
    inst->tokenText = inst->buffer ? (uint8_t*)GlobalLock(inst->buffer) : nullptr;
    if (!inst->tokenText) {
        if (inst->buffer) GlobalFree(inst->buffer);
        inst->buffer = nullptr;
        return false;
    }
    inst->capacity = 1024;
    return true;
}

bool ReadHeader(RtfInstance* inst, bool fromFile)
{
    auto next = [&]() {
        if (fromFile) RtfNextTokenFile(inst, &inst->token);
        else RtfNextTokenMemory(inst, &inst->token);
    };
    next();
    if (inst->token.code != RTF_TOKEN_OPEN) return false;
    next();
    return inst->token.code == RTFKW_RTF;
}

}  // namespace

void FreeReaderBuffers(RtfInstance* inst)
{
    if (inst->buffer) {
        if (inst->tokenText) GlobalUnlock(inst->buffer);
        GlobalFree(inst->buffer);
    }
    inst->buffer = nullptr;
    inst->tokenText = nullptr;
    inst->capacity = 0;
    if (inst->pictData) GlobalFree(inst->pictData);
    inst->pictData = nullptr;
    inst->pictDataCapacity = 0;
    inst->pictCount = 0;
    inst->run.text = nullptr;
    inst->run.length = 0;
    inst->style.name = nullptr;
    inst->style.nameLength = 0;
    free(inst->carryRun);
    free(inst->carryStyle);
    inst->carryRun = inst->carryStyle = nullptr;
    inst->carryRunCapacity = inst->carryStyleCapacity = 0;
}

void RtfCacheKeywordLengths()
{
    for (int i = 0; i < RTF_KEYWORD_COUNT; ++i) gKeywordLength[i] = (uint8_t)strlen(gRtfKeywordTable[i]);
    if (gKeywordSlotsReady) return;   // the table of words never changes
    memset(gKeywordSlot, 0, sizeof gKeywordSlot);
    for (int i = 0; i < RTF_KEYWORD_COUNT; ++i) {
        uint32_t slot = KeywordHash((const uint8_t*)gRtfKeywordTable[i], gKeywordLength[i]);
        while (gKeywordSlot[slot]) slot = (slot + 1) & (kKeywordSlots - 1);
        gKeywordSlot[slot] = (uint8_t)(i + 1);
    }
    gKeywordSlotsReady = true;
}

int RtfReadFile(HWND hwnd, LPCSTR name, RtfInstance* inst)
{
    inst->run.font = 0;
    inst->run.size = 24;
    inst->firstToken = 1;
    inst->pending = 0;
    inst->memoryImport = 0;
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    // The file is read 32 KB at a time: the same bytes in the same order as
    // 4 KB at a time, in an eighth of the reads.
    if (RtfStreamOpen(&inst->stream, kReadBufferSize, name, &of, OF_READ | OF_SHARE_DENY_NONE) == HFILE_ERROR) return 0;
    LONG size = RtfStreamSeek(&inst->stream, 0, FILE_END);
    RtfStreamSeek(&inst->stream, 0, FILE_BEGIN);
    if (size <= 0) {
        RtfStreamClose(&inst->stream);
        return 1;
    }
    inst->fileSize = size;
    inst->progressStep = size / 20 > 0 ? size / 20 : 1;
    inst->consumed = 0;
    inst->percent = 0;
    if (!AllocTokenBuffer(inst)) {
        RtfStreamClose(&inst->stream);
        return 1;
    }
    inst->run.font = -1;
    if (!ReadHeader(inst, true)) {
        RtfStreamClose(&inst->stream);
        FreeReaderBuffers(inst);
        return 1;
    }
    // The document's "\rtf" word is a word like any other: its action
    // applies and the text after it is the document's first text.
    RtfTranslateToken(hwnd, inst);
    int32_t lastCode = RTF_TOKEN_END;
    bool docClosed = false;
    // A file that ends right after it ends after a word at the document level.
    if (inst->endOfInput) lastCode = RTFKW_RTF;
    else if (!inst->stop) ReadLoop(hwnd, inst, true, &lastCode, &docClosed);
    RtfStreamClose(&inst->stream);
    FreeReaderBuffers(inst);
    if (docClosed) return 3;
    if (lastCode == RTF_TOKEN_END || lastCode == RTF_TOKEN_OPEN || inst->stop) return 2;
    return 1;
}

void RtfReadMemory(HWND hwnd, const char* text, RtfInstance* inst)
{
    inst->memoryImport = 1;
    inst->memText = text ? text : "";
    inst->memPos = 0;
    inst->firstToken = 1;
    inst->pending = 0;
    inst->run.font = -1;
    inst->run.size = 0;
    if (!AllocTokenBuffer(inst)) return;
    if (ReadHeader(inst, false)) {
        RtfTranslateToken(hwnd, inst);
        int32_t lastCode = RTF_TOKEN_END;
        bool docClosed = false;
        if (!inst->stop) ReadLoop(hwnd, inst, false, &lastCode, &docClosed);
    }
    FreeReaderBuffers(inst);
    inst->memText = nullptr;
}

int RtfReadGroupFile(HWND hwnd, RtfInstance* inst) { return ReadGroup(hwnd, inst, true); }
int RtfReadGroupMemory(HWND hwnd, RtfInstance* inst) { return ReadGroup(hwnd, inst, false); }

void RtfNextTokenFile(RtfInstance* inst, RtfToken* token) { ScanToken(inst, token); }
void RtfNextTokenMemory(RtfInstance* inst, RtfToken* token) { ScanToken(inst, token); }

void RtfClassifyToken(const char* text, RtfInstance*, int32_t last, RtfToken* token)
{
    token->last = last;
    token->zero = 0;
    if (last < 0) {
        token->code = RTF_TOKEN_TEXT;
        return;
    }
    switch (text[0]) {
    case ';': token->code = RTF_TOKEN_SEMICOLON; break;
    case '{': token->code = RTF_TOKEN_OPEN; break;
    case '}': token->code = RTF_TOKEN_CLOSE; break;
    case '\\': token->code = RtfFindKeyword(0, RTF_KEYWORD_COUNT - 1, text, last); break;
    default: token->code = RTF_TOKEN_TEXT; break;
    }
}

int RtfFindKeyword(int low, int high, const char* text, int32_t last)
{
    if (last >= 1 && text[1] == '-') return RTFKW_HYPHEN;
    if (low == 0 && high == RTF_KEYWORD_COUNT - 1 && gKeywordSlotsReady && last >= 1) {
        // The whole table: the letters after the backslash, or the one
        // symbol there, lead through the hash to the only word they can match.
        const uint8_t* word = (const uint8_t*)text + 1;
        int32_t n = 1;
        uint32_t h = word[0];
        if (IsLetter(word[0]))
            while (n < last && IsLetter(word[n])) h = h * 33 + word[n++];
        // After the letters the search by halves is exact where the next
        // character sorts below every letter (a space, "-", ";", a digit) or
        // matches no word; a backslash or a brace there (never the case in a
        // token the reader cuts) is left to that search.
        uint8_t next = n < last ? word[n] : 0;
        if (next != '\\' && next != '{' && next != '}') {
            uint32_t slot = KeywordSlot(h, n);
            while (int k = gKeywordSlot[slot]) {
                --k;
                if (gKeywordLength[k] == n && RtfCompareKeyword(text, last, gRtfKeywordTable[k], n) == 0) return k;
                slot = (slot + 1) & (kKeywordSlots - 1);
            }
            return RTF_TOKEN_UNKNOWN;
        }
    }
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = RtfCompareKeyword(text, last, gRtfKeywordTable[mid], gKeywordLength[mid]);
        if (c == 0) return mid;
        if (c == 1) low = mid + 1;
        else high = mid - 1;
    }
    return RTF_TOKEN_UNKNOWN;
}

int RtfCompareKeyword(const char* text, int32_t last, const char* word, int length)
{
    for (int i = 0; i < length; ++i) {
        int32_t pos = 1 + i;
        if (pos > last) return 2;
        uint8_t t = (uint8_t)text[pos], k = (uint8_t)word[i];
        if (k < t) return 1;
        if (k > t) return 2;
    }
    int32_t pos = 1 + length;
    if (pos > last) return 0;   // the word ends with its token
    uint8_t next = (uint8_t)text[pos];
    if (next == ' ' || next == '{' || next == '\\' || next == '-' || next == '}' || next == ';' ||
        (next >= '0' && next <= '9'))
        return 0;
    return 1;
}

void RtfTranslateToken(HWND hwnd, RtfInstance* inst)
{
    if (!inst->memoryImport) {
        while (inst->consumed > inst->progressStep && !inst->stop) {
            inst->consumed -= inst->progressStep;
            inst->percent += 5;
            RtfNotifyParent(hwnd, RTFN_PROGRESS, inst, Low16(inst->percent));
        }
        if (inst->stop) return;
    }
    switch (inst->token.code) {
    case RTF_TOKEN_OPEN: OpenBrace(hwnd, inst); break;
    case RTF_TOKEN_SEMICOLON:
        // A separator of the tables; in a text destination it is text, with
        // what follows it.
        ++inst->semicolons;
        ReportTokenText(hwnd, inst, 0, false);
        break;
    case RTF_TOKEN_CLOSE: CloseBrace(hwnd, inst); break;
    case RTF_TOKEN_TEXT:
        inst->run.text = (char*)inst->tokenText;
        inst->run.length = inst->token.last + 1;
        break;
    case RTF_TOKEN_END: break;
    default: WordAction(hwnd, inst); break;
    }
}

bool RtfIsContentToken(RtfInstance*, const RtfToken* token)
{
    return token->code != RTF_TOKEN_END && token->code != RTF_TOKEN_OPEN && token->code != RTF_TOKEN_CLOSE;
}

int32_t RtfWordParam(const char* text, int32_t last)
{
    int32_t pos = 1;
    while (pos <= last && IsLetter((uint8_t)text[pos])) ++pos;
    if (pos > last) return -1;
    bool negative = false;
    if (text[pos] == '-') {
        negative = true;
        ++pos;
    }
    if (pos > last || text[pos] < '0' || text[pos] > '9') return -1;
    int64_t value = 0;
    while (pos <= last && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > 2147483648LL) return -1;   // past 32 bits: malformed
        ++pos;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return -1;
    return (int32_t)value;
}

int32_t RtfWordParamSigned(const char* text, int32_t last) { return RtfWordParam(text, last); }

void RtfWordText(const char* text, RtfCharRun* run, RtfInstance* inst)
{
    // A control word is its letters and the number (with its sign) written
    // directly after them; one space after it only ends it. Everything after that, to the
    // end of the token, is text, also when no space came between (a
    // punctuation mark, the replacement character after an unknown word).
    // A control symbol is the one character after the backslash.
    run->text = nullptr;
    run->length = 0;
    int32_t last = inst->token.last;
    int32_t pos = 1;
    if (pos > last) return;
    if (IsLetter((uint8_t)text[pos])) {
        while (pos <= last && IsLetter((uint8_t)text[pos])) ++pos;
        if (pos <= last && text[pos] == '-') ++pos;   // the sign of its number
        while (pos <= last && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos <= last && text[pos] == ' ') ++pos;
    } else {
        ++pos;
    }
    if (pos <= last) {
        run->text = (char*)text + pos;
        run->length = last - pos + 1;
    }
}

int RtfHexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

void RtfHexToBytes(RtfInstance* inst)
{
    inst->pictCount = 0;
    DecodeHexData(inst);
}

void DecodeHexData(RtfInstance* inst)
{
    // The data text is decoded at once into the picture's own block, after
    // the bytes already there: the token buffer it lies in is reused by the
    // next token.
    const char* p = inst->run.text;
    int32_t len = inst->run.length;
    if (!p || len <= 0) return;
    if (inst->pictCount < 0) inst->pictCount = 0;
    int32_t have = inst->pictCount;
    if (have > 0x7FFFFFF0 - (len / 2 + 1)) return;
    int32_t need = have + len / 2 + 1;
    if (need > inst->pictDataCapacity) {
        HGLOBAL block = inst->pictData ? GlobalReAlloc(inst->pictData, need, GMEM_MOVEABLE)
                                       : GlobalAlloc(GMEM_MOVEABLE, need);
        if (!block) return;
        inst->pictData = block;
        inst->pictDataCapacity = need;
    }
    auto* out = (uint8_t*)GlobalLock(inst->pictData);
    if (!out) return;
    int32_t count = have;
    int32_t i = 0;
    for (;;) {
        while (i < len && p[i] == ' ') ++i;
        if (i >= len || !IsHex((uint8_t)p[i])) break;
        int32_t j = i + 1;
        while (j < len && p[j] == ' ') ++j;
        if (j >= len) break;   // half a byte at the end
        if (count >= inst->pictDataCapacity) break;
        out[count++] = (uint8_t)(RtfHexDigitValue(p[i]) * 16 + RtfHexDigitValue(p[j]));
        i = j + 1;
    }
    GlobalUnlock(inst->pictData);
    inst->pictCount = count;
}

int RtfFindMetaRecord(const uint8_t* bits, int32_t count, uint16_t function, uint16_t* out)
{
    // Every size comes from the document: the walk stays inside the bytes
    // given and stops on a record too small to move on.
    if (!bits || count < 18) return 0;
    uint16_t headerWords;
    uint32_t sizeWords;
    memcpy(&headerWords, bits + 2, 2);
    memcpy(&sizeWords, bits + 6, 4);
    int64_t end = (int64_t)sizeWords * 2;
    if (end > count) end = count;
    int64_t pos = (int64_t)headerWords * 2;
    while (pos + 6 <= end) {
        uint32_t recWords;
        uint16_t fn;
        memcpy(&recWords, bits + pos, 4);
        memcpy(&fn, bits + pos + 4, 2);
        if (recWords < 3) return 0;
        if (fn == function) {
            int64_t params = (int64_t)recWords - 3;
            for (int k = 0; k < 2; ++k) {
                out[k] = 0;
                if (k < params && pos + 6 + 2 * k + 2 <= end) memcpy(&out[k], bits + pos + 6 + 2 * k, 2);
            }
            return 1;
        }
        pos += (int64_t)recWords * 2;
    }
    return 0;
}

void RtfUpcaseText(RtfInstance* inst)
{
    char* p = inst->run.text;
    for (int32_t i = 0; p && i < inst->run.length; ++i) {
        uint8_t c = (uint8_t)p[i];
        if ((c >= 'a' && c <= 'z') || c == 0xE4 || c == 0xF6 || c == 0xFC) p[i] = (char)(c - 0x20);
    }
}

void RtfDowncaseText(RtfInstance* inst)
{
    char* p = inst->run.text;
    for (int32_t i = 0; p && i < inst->run.length; ++i) {
        uint8_t c = (uint8_t)p[i];
        if ((c >= 'A' && c <= 'Z') || c == 0xC4 || c == 0xD6 || c == 0xDC) p[i] = (char)(c + 0x20);
    }
}

// ------------------------------------------------------------ notifications

namespace {

// Codes whose parameter slot is set before the notification is sent; the
// others leave the slot as it was.
bool CodeSetsParam(UINT code)
{
    switch (code) {
    case RTFN_FONTENTRY:
    case RTFN_PICTEND:
    case RTFN_HEADEREND: case RTFN_HEADERLEND: case RTFN_HEADERREND: case RTFN_HEADERFEND:
    case RTFN_FOOTEREND: case RTFN_FOOTERLEND: case RTFN_FOOTERREND: case RTFN_FOOTERFEND:
    case RTFN_VERN: case RTFN_TITLE: case RTFN_CREATIM: case RTFN_REVTIM: case RTFN_PRINTIM:
    case RTFN_SUBJECT: case RTFN_OPERATOR: case RTFN_AUTHOR: case RTFN_KEYWORDS: case RTFN_DOCCOMM:
    case RTFN_VERSION: case RTFN_PAPERW: case RTFN_PAPERH: case RTFN_MARGL: case RTFN_MARGR:
    case RTFN_MARGT: case RTFN_MARGB: case RTFN_PGNSTART: case RTFN_LANDSCAPE: case RTFN_FOOTERY:
    case RTFN_HEADERY: case RTFN_DEFTAB: case RTFN_LI: case RTFN_RI: case RTFN_SL: case RTFN_TX:
    case RTFN_TEXT: case RTFN_COLORENTRY: case RTFN_STYLEENTRY: case RTFN_PROGRESS:
    case RTFN_FLDINSTEND: case RTFN_FLDRSLTEND: case RTFN_BUFFERREADY: case RTFN_DEFF: case RTFN_FI:
    case RTFN_PICTREADY: case RTFN_LANG: case RTFN_TRGAPH: case RTFN_TRLEFT: case RTFN_CELLX:
    case RTFN_ABSW: case RTFN_FLDWIDTH:
        return true;
    default:
        return false;
    }
}


}  // namespace

LRESULT RtfNotifyParent(HWND hwnd, UINT code, RtfInstance* inst, uint32_t value)
{
    if (inst->stop) return 0;
    if (CodeSetsParam(code)) inst->param = value;
    if (code == RTFN_TEXT) {
        if (inst->run.attrs & RTF_ATTR_CAPS) RtfUpcaseText(inst);
        if (inst->run.attrs & RTF_ATTR_SCAPS) RtfDowncaseText(inst);
    }
    HLOCAL self = inst->self;
    LRESULT answer = SendMessageA(RtfFilterParent(hwnd), WM_COMMAND, MAKEWPARAM(RTF_FILTER_ID, code), (LPARAM)hwnd);
    // The parent may have destroyed the filter while it handled the
    // notification: then nothing more is read or raised. Inside one of the
    // filter's own messages its WM_DESTROY has already set the stop flag.
    if (!inst->busy && (!IsWindow(hwnd) || (HLOCAL)GetWindowLongPtrA(hwnd, 0) != self)) inst->stop = 1;
    return answer;
}
