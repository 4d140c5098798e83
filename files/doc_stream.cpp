/*
 * Serves buffered reads, writes and seeks over a disk file or a moveable global block through one
 * state struct. For a file the buffer is a window: origin is the file offset of its first byte,
 * valid the bytes it holds and position the cursor, so the logical offset is origin + position.
 * For a block the buffer is the document itself, origin stays 0 and a flush does nothing. A stream
 * must be opened before the other calls; closing a file stream writes what is still buffered and
 * also reports a write that failed earlier.
 */
#include "files/doc_stream.h"
#include "host/kvvm60.h"
#include <cstring>

// What _lread and _lwrite answer on failure.
constexpr UINT kIoError = (UINT)HFILE_ERROR;

namespace {
bool IsMemory(const DocStream* s) { return (s->flags & DOCSTREAM_MEMORY) != 0; }
bool IsDirty(const DocStream* s) { return (s->flags & DOCSTREAM_DIRTY) != 0; }

// Unlocks a block before freeing it. The comparison of the two handles keeps a block named by both
// fields from being freed twice, and the cleared fields make a second call harmless.
void FreeBlocks(DocStream* s)
{
    if (s->buffer) {
        if (s->data) GlobalUnlock(s->buffer);
        GlobalFree(s->buffer);
    }
    if (s->callerBlock && s->callerBlock != s->buffer) {
        if (s->callerData) GlobalUnlock(s->callerBlock);
        GlobalFree(s->callerBlock);
    }
    s->buffer = s->callerBlock = nullptr;
    s->data = s->callerData = nullptr;
}
}

HFILE DocStreamOpen(DocStream* s, uint16_t size, const void* target, OFSTRUCT* of, UINT mode, BOOL memory,
                    BOOL release)
{
    memset(s, 0, sizeof *s);
    s->size = size;
    s->growth = size;
    s->handleSlot = (HGLOBAL*)target;
    s->flags = ((memory & 1) ? (uint32_t)DOCSTREAM_MEMORY : 0u) | ((release & 1) ? (uint32_t)DOCSTREAM_RELEASE : 0u);
    // With the sharing bits 0xF0 masked out, OF_READ (0) and OF_READWRITE (2) count as reading
    // under whatever share mode was asked for; other values count as writing.
    UINT m = mode & ~0xF0u;
    bool reading = (m == 0 || m == 2);
    if (memory & 1) {
        s->handleSlot = reading ? nullptr : (HGLOBAL*)target;
        if (reading) {
            HGLOBAL block = (HGLOBAL)target;
            uint8_t* p = block ? (uint8_t*)GlobalLock(block) : nullptr;
            if (!p) return HFILE_ERROR;
            s->buffer = block;
            s->data = p;
            // GlobalSize may answer more than was asked for at allocation, so valid can run past
            // the document's last byte. The reader has to find the end from the data itself.
            s->valid = (int32_t)GlobalSize(block);
            s->size = (uint32_t)s->valid;
            return 0;
        }
        // The slot is filled after both the allocation and the lock have succeeded, so a failed
        // open leaves the caller's slot as it was.
        if (!s->handleSlot || size == 0) return HFILE_ERROR;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        uint8_t* p = block ? (uint8_t*)GlobalLock(block) : nullptr;
        if (!p) {
            if (block) GlobalFree(block);
            return HFILE_ERROR;
        }
        *s->handleSlot = block;
        s->buffer = block;
        s->data = p;
        return 0;
    }
    s->buffer = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    s->data = s->buffer ? (uint8_t*)GlobalLock(s->buffer) : nullptr;
    if (!s->data || !target) {
        FreeBlocks(s);
        return HFILE_ERROR;
    }
    auto name = (LPCSTR)target;
    HFILE f = HFILE_ERROR;
    if (reading) {
        f = HostVmOpenFile(name, of, mode);
        if (f != HFILE_ERROR) {
            // The first four bytes are required: a file shorter than that does not open. The
            // buffer must therefore hold at least four bytes. An error on the rest is taken as
            // nothing more read, leaving valid at 4.
            UINT got = _lread(f, s->data, 4);
            if (got != 4) {
                _lclose(f);
                f = HFILE_ERROR;
            } else {
                UINT more = _lread(f, s->data + 4, size - 4);
                if (more == kIoError) more = 0;
                s->valid = 4 + (int32_t)more;
            }
        }
    } else if (m == 4) {
        // Mode 4 continues an existing file: the window starts four bytes before its end, so the
        // first bytes written replace the last four. For a 100-byte file origin becomes 96. The
        // mode is refused when release is set.
        if (!(release & 1)) {
            f = HostVmOpenFile(name, of, OF_READWRITE | (mode & 0xF0u));
            if (f != HFILE_ERROR) {
                LONG at = _llseek(f, -4, FILE_END);
                if (at == HFILE_ERROR) {
                    _lclose(f);
                    f = HFILE_ERROR;
                } else {
                    s->origin = at;
                }
            }
        }
    } else {
        f = HostVmOpenFile(name, of, mode);
    }
    if (f == HFILE_ERROR) {
        FreeBlocks(s);
        return HFILE_ERROR;
    }
    s->file = f;
    return f;
}

// Writes the window back at origin and leaves it empty, with origin after the bytes written:
// origin 100 and valid 40 give origin 140. A clean window is just dropped and origin stays. Either
// way position becomes 0, so a caller that needs the logical offset must compute it before
// flushing.
int DocStreamFlush(DocStream* s)
{
    int result = 0;
    if (IsDirty(s) && !IsMemory(s)) {
        UINT put = 0;
        if (_llseek(s->file, s->origin, FILE_BEGIN) == HFILE_ERROR) {
            result = -1;
        } else if (s->valid > 0) {
            // _lwrite with a count of 0 would truncate the file: never called so.
            put = _lwrite(s->file, (LPCCH)s->data, (UINT)s->valid);
            if (put == kIoError) put = 0;
            if ((int32_t)put < s->valid) result = -1;
        }
        s->origin += (int32_t)put;
        // The bit is not cleared by later flushes, so DocStreamClose still answers -1 when a
        // following flush succeeds.
        if (result) s->flags |= DOCSTREAM_FAILED;
    } else if (!IsMemory(s)) {
        s->origin += 0;
    }
    if (!IsMemory(s)) {
        s->valid = 0;
        s->position = 0;
        s->flags &= ~DOCSTREAM_DIRTY;
    }
    return result;
}

int DocStreamClose(DocStream* s)
{
    if (IsMemory(s)) {
        bool release = (s->flags & DOCSTREAM_RELEASE) != 0;
        if (release && IsDirty(s)) return 0;   // the block stays with the slot's owner
        if (s->buffer && s->data) GlobalUnlock(s->buffer);
        // With release set, a block that was read or never written is freed here; without it the
        // caller keeps the block, now unlocked.
        if (release && s->buffer) GlobalFree(s->buffer);
        s->buffer = nullptr;
        s->data = nullptr;
        return 0;
    }
    // The flush needs both the open file and the locked buffer, so it comes before the close and
    // before FreeBlocks.
    int flushed = DocStreamFlush(s);
    int closed = s->file != HFILE_ERROR && s->file ? _lclose(s->file) : 0;
    s->file = HFILE_ERROR;
    FreeBlocks(s);
    if (flushed || (s->flags & DOCSTREAM_FAILED)) return -1;
    return closed;
}

LONG DocStreamSeek(DocStream* s, LONG offset, int origin)
{
    if (IsMemory(s)) {
        int64_t target;
        if (origin == 0) target = offset;
        else if (origin == 1) target = (int64_t)s->position + offset;
        else target = (int64_t)s->valid + offset;
        // A position before the block's start is refused.
        if (target < 0 || target > 0x7FFFFFFF) return -1;
        // A position past the data is accepted: a read there answers 0, and a write there grows
        // the block as far as needed.
        s->position = (uint32_t)target;
        return (LONG)target;
    }
    int64_t logical = (int64_t)s->origin + s->position;
    int64_t target;
    if (origin == 0) {
        // A target inside the window moves the cursor without touching the disk. With origin 1000
        // and valid 512, offset 1200 sets position 200, while 1512 is just outside and goes to the
        // file.
        if (offset >= s->origin && offset < (int64_t)s->origin + s->valid) {
            s->position = (uint32_t)(offset - s->origin);
            return offset;
        }
        target = offset;
    } else if (origin == 1) {
        target = logical + offset;
        if (target >= s->origin && target < (int64_t)s->origin + s->valid) {
            s->position = (uint32_t)(target - s->origin);
            return (LONG)target;
        }
    } else {
        if ((int64_t)s->valid + offset >= 0 && s->valid > 0) {
            s->position = (uint32_t)(s->valid + offset);
            return (LONG)(s->origin + s->position);
        }
        if (s->flags & DOCSTREAM_RELEASE) return -1;
        if (DocStreamFlush(s)) return -1;
        LONG at = _llseek(s->file, offset, FILE_END);
        if (at == HFILE_ERROR) return -1;
        s->valid = 0;
        s->position = 0;
        s->origin = at;
        return at;
    }
    if (target < 0) return -1;
    // Pending bytes belong to the old window and must reach the file before origin changes. The
    // flush also moves the file pointer, so the seek has to follow it.
    if (DocStreamFlush(s)) return -1;
    LONG at = _llseek(s->file, (LONG)target, FILE_BEGIN);
    if (at == HFILE_ERROR) return -1;
    s->valid = 0;
    s->position = 0;
    s->origin = at;
    return at;
}

// Answers 1 when all count bytes were delivered, else 0; after a 0 the destination may already
// hold part of them.
int DocStreamRead(DocStream* s, void* dest, uint16_t count)
{
    if (count == 0) return 1;
    if (!s->data) return 0;
    auto* out = (uint8_t*)dest;
    uint32_t wanted = count;
    while (wanted) {
        if ((int64_t)s->position < s->valid) {
            uint32_t n = (uint32_t)(s->valid - (int32_t)s->position);
            if (n > wanted) n = wanted;
            memcpy(out, s->data + s->position, n);
            s->position += n;
            out += n;
            wanted -= n;
            continue;
        }
        if (IsMemory(s)) return 0;   // nothing past the block's end is touched
        if (IsDirty(s)) {
            if (DocStreamFlush(s)) return 0;
        } else {
            // After a clean window is used up the file pointer already stands at origin + valid,
            // so the next read needs no seek.
            s->origin += s->valid;
            s->position = 0;
            s->valid = 0;
        }
        // A remainder smaller than the buffer refills it; a larger one goes straight to the
        // destination. With a 4096-byte buffer holding 1000 unread bytes, a request for 10000
        // copies 1000 and reads 9000 directly.
        if (wanted < s->size) {
            UINT got = _lread(s->file, s->data, s->size);
            if (got == kIoError || got == 0) return 0;
            s->valid = (int32_t)got;
            s->position = 0;
        } else {
            UINT got = _lread(s->file, out, wanted);
            if (got == kIoError || got != wanted) return 0;
            s->origin += (int32_t)got;
            return 1;
        }
    }
    return 1;
}

int DocStreamWrite(DocStream* s, const void* source, uint16_t count)
{
    if (count == 0) return 1;
    if (!s->data) return 0;
    // The test against size guards the unsigned subtraction, which wraps when a seek put position
    // beyond the buffer. An exact fit takes the slow path: at position 90 of 100, nine bytes are
    // buffered and ten are not.
    if ((uint64_t)count < (uint64_t)s->size - s->position && s->position <= s->size) {
        memcpy(s->data + s->position, source, count);
        s->position += count;
        s->flags |= DOCSTREAM_DIRTY;
        if ((int32_t)s->position > s->valid) s->valid = (int32_t)s->position;
        return 1;
    }
    if (IsMemory(s)) {
        // The block grows by at least growth, or further when the write needs it: size 4096,
        // growth 4096, position 4000 and count 200 give 8192.
        uint64_t want = (uint64_t)s->size + s->growth;
        if ((uint64_t)s->position + count > want) want = (uint64_t)s->position + count;
        if (want > 0x7FFFFFFF) return 0;
        // Growing may move the block, so the old pointer is dropped first. While data is null,
        // later reads and writes answer 0.
        GlobalUnlock(s->buffer);
        s->data = nullptr;
        HGLOBAL grown = GlobalReAlloc(s->buffer, (SIZE_T)want, GMEM_MOVEABLE);
        if (!grown) {
            // The old block stays with the caller, whose slot still names it.
            s->buffer = nullptr;
            s->size = 0;
            s->flags |= DOCSTREAM_FAILED;
            return 0;
        }
        s->buffer = grown;
        // The reallocation may answer a different handle, and the caller finds the document
        // through the slot.
        if (s->handleSlot) *s->handleSlot = grown;
        s->data = (uint8_t*)GlobalLock(grown);
        if (!s->data) {
            s->flags |= DOCSTREAM_FAILED;
            return 0;
        }
        s->size = (uint32_t)want;
        memcpy(s->data + s->position, source, count);
        s->position += count;
        s->flags |= DOCSTREAM_DIRTY;
        if ((int32_t)s->position > s->valid) s->valid = (int32_t)s->position;
        return 1;
    }
    // The bytes go to the logical position, also after a seek back inside
    // the buffer: flush, place the file there, write straight through.
    int64_t target = (int64_t)s->origin + s->position;
    if (DocStreamFlush(s)) return 0;
    if (target != s->origin) {
        LONG at = _llseek(s->file, (LONG)target, FILE_BEGIN);
        if (at == HFILE_ERROR) return 0;
        s->origin = at;
    } else if (_llseek(s->file, s->origin, FILE_BEGIN) == HFILE_ERROR) {
        return 0;
    }
    UINT put = _lwrite(s->file, (LPCCH)source, count);
    if (put == kIoError || put != count) {
        s->flags |= DOCSTREAM_FAILED;
        return 0;
    }
    s->origin += (int32_t)count;
    return 1;
}
