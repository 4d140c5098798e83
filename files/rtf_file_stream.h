// The RTF filter's own buffered file stream: the reader takes one byte at a
// time through it, the writer each piece of text. Files are opened through
// the host's file opener; everything else uses the handle's file functions.
#pragma once
#include <windows.h>
#include <cstdint>

struct RtfStream {
    HGLOBAL buffer;       // moveable block of the buffer
    HFILE file;           // HFILE_ERROR when no file is open
    uint8_t* data;        // the buffer, locked while the stream is open
    uint16_t size;        // bytes the buffer holds
    uint16_t valid;       // bytes read into it, or the highest position written
    uint16_t position;    // position in the buffer
    uint32_t filePos;     // file position of the buffer's first byte
    uint16_t dirty;       // bytes not yet written to the file
    uint16_t failed;      // a write or flush of this stream fell short
};

// Opens `name` with `mode`; answers the file handle or HFILE_ERROR (nothing
// left allocated). Modes 0 and 2 read the first buffer-full at once.
HFILE RtfStreamOpen(RtfStream* s, uint16_t size, LPCSTR name, OFSTRUCT* of, UINT mode);
// 1 when all `count` bytes were delivered, 0 at the end of the file or on error.
int RtfStreamRead(RtfStream* s, void* dest, uint16_t count);
// 1 when all bytes were taken, 0 on a write error.
int RtfStreamWrite(RtfStream* s, const void* data, uint16_t count);
// Writes the bytes of a dirty buffer; answers the number written.
UINT RtfStreamFlush(RtfStream* s);
LONG RtfStreamSeek(RtfStream* s, LONG offset, int origin);
// 0 when the file was closed; a second close only frees what is still held.
int RtfStreamClose(RtfStream* s);
