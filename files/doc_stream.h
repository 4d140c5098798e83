// The engine's buffered byte stream over a disk file or a moveable global
// memory block, for the native document reader and writer and plain text.
#pragma once
#include <windows.h>
#include <cstdint>

// Bits of DocStream::flags.
enum : uint32_t {
    DOCSTREAM_DIRTY = 0x1,     // the buffer holds bytes not yet in the file
    DOCSTREAM_MEMORY = 0x2,
    DOCSTREAM_RELEASE = 0x4,
    DOCSTREAM_FAILED = 0x8,    // a write or flush fell short: the stream's work failed
};

struct DocStream {
    HGLOBAL buffer;        // the buffer; in memory mode the document block itself
    HGLOBAL callerBlock;   // memory mode, reading: the caller's block
    HFILE file;            // file mode: the host's handle; 0 in memory mode
    HGLOBAL* handleSlot;   // memory mode, writing: where the block's handle goes
    uint8_t* data;         // the buffer, locked while the stream is open
    uint8_t* callerData;
    uint32_t size;         // bytes the buffer can hold
    uint16_t growth;       // memory writing: least growth of the block
    int32_t valid;         // bytes of data in the buffer
    uint32_t position;     // offset inside the buffer
    int32_t origin;        // file offset of the first buffer byte
    uint32_t flags;
};

// Target: the file name (file mode), the caller's block handle (memory mode,
// read modes) or the address of a handle slot (memory mode, other modes).
// Answers the file handle, 0 in memory mode, -1 on failure.
HFILE DocStreamOpen(DocStream* s, uint16_t size, const void* target, OFSTRUCT* of, UINT mode, BOOL memory,
                    BOOL release);
int DocStreamClose(DocStream* s);
LONG DocStreamSeek(DocStream* s, LONG offset, int origin);
int DocStreamRead(DocStream* s, void* dest, uint16_t count);
int DocStreamFlush(DocStream* s);
int DocStreamWrite(DocStream* s, const void* source, uint16_t count);
