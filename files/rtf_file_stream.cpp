#include "files/rtf_file_stream.h"
#include "host/kvvm60.h"
#include <cstring>

// What _lread and _lwrite answer on failure.
constexpr UINT kIoError = (UINT)HFILE_ERROR;

namespace {
void FreeBuffer(RtfStream* s)
{
    if (s->buffer) {
        if (s->data) GlobalUnlock(s->buffer);
        GlobalFree(s->buffer);
    }
    s->buffer = nullptr;
    s->data = nullptr;
}
}

HFILE RtfStreamOpen(RtfStream* s, uint16_t size, LPCSTR name, OFSTRUCT* of, UINT mode)
{
    s->file = HFILE_ERROR;
    s->size = size;
    s->valid = s->position = s->dirty = s->failed = 0;
    s->filePos = 0;
    s->buffer = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    s->data = s->buffer ? (uint8_t*)GlobalLock(s->buffer) : nullptr;
    if (!s->data || !name) {
        FreeBuffer(s);
        return HFILE_ERROR;
    }
    // Appending (mode 4) has no user in the filter and is refused.
    if (mode == 4) {
        FreeBuffer(s);
        return HFILE_ERROR;
    }
    HFILE f = HostVmOpenFile(name, of, mode);
    if (f == HFILE_ERROR) {
        FreeBuffer(s);
        return HFILE_ERROR;
    }
    s->file = f;
    // Only the plain read modes read ahead; the reader's 0x40 starts empty.
    if (mode == 0 || mode == 2) {
        UINT got = _lread(f, s->data, s->size);
        s->valid = (got == kIoError) ? 0 : (uint16_t)got;
    }
    return f;
}

int RtfStreamRead(RtfStream* s, void* dest, uint16_t count)
{
    if (count == 0) return 1;
    if (!s->data || s->file == HFILE_ERROR) return 0;
    // One byte from the buffer, the reader's every call: no copy routine.
    if (count == 1 && s->position < s->valid) {
        *(uint8_t*)dest = s->data[s->position++];
        return 1;
    }
    auto* out = (uint8_t*)dest;
    UINT wanted = count;
    while (wanted) {
        if (s->position < s->valid) {
            UINT n = s->valid - s->position;
            if (n > wanted) n = wanted;
            memcpy(out, s->data + s->position, n);
            s->position += (uint16_t)n;
            out += n;
            wanted -= n;
            continue;
        }
        // The buffer is used up: account for it.
        if (s->dirty) {
            RtfStreamFlush(s);
        } else {
            s->filePos += s->valid;
            s->valid = s->position = 0;
        }
        if (wanted < s->size) {
            UINT got = _lread(s->file, s->data, s->size);
            if (got == kIoError || got == 0) return 0;
            s->valid = (uint16_t)got;
            s->position = 0;
        } else {
            UINT got = _lread(s->file, out, wanted);
            if (got == kIoError || got != wanted) return 0;
            s->filePos += got;
            return 1;
        }
    }
    return 1;
}

int RtfStreamWrite(RtfStream* s, const void* data, uint16_t count)
{
    if (count == 0) return 1;
    if (!s->data || s->file == HFILE_ERROR) return 0;
    if ((UINT)count < (UINT)(s->size - s->position)) {
        memcpy(s->data + s->position, data, count);
        s->position += count;
        if (s->position > s->valid) s->valid = s->position;
        s->dirty = 1;
        return 1;
    }
    // Too big for the room left: flush, then write straight to the file. A
    // flush that fell short fails this write too, so no bytes are lost silently.
    UINT before = s->failed;
    RtfStreamFlush(s);
    if (s->failed && !before) return 0;
    UINT put = _lwrite(s->file, (LPCCH)data, count);
    if (put == kIoError || put != count) {
        s->failed = 1;
        return 0;
    }
    s->filePos += put;
    return 1;
}

UINT RtfStreamFlush(RtfStream* s)
{
    UINT put = 0;
    if (s->dirty && s->data && s->file != HFILE_ERROR && s->valid) {
        // _lwrite with a count of 0 would truncate the file: never called so.
        put = _lwrite(s->file, (LPCCH)s->data, s->valid);
        if (put == kIoError) put = 0;
        if (put != s->valid) s->failed = 1;
        s->filePos += put;
    }
    s->valid = s->position = s->dirty = 0;
    return put;
}

LONG RtfStreamSeek(RtfStream* s, LONG offset, int origin)
{
    if (s->file == HFILE_ERROR) return HFILE_ERROR;
    return _llseek(s->file, offset, origin);
}

int RtfStreamClose(RtfStream* s)
{
    int result = 0;
    if (s->file != HFILE_ERROR) {
        RtfStreamFlush(s);
        if (_lclose(s->file) == 0) s->file = HFILE_ERROR;
        else result = -1;
    }
    FreeBuffer(s);
    return result;
}
