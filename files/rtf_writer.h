// The export half of the RTF filter: the composite constructs (runs, table
// entries, dates, information texts, pictures) written to the export's file
// or to its growing memory block. Each routine answers 1 when every byte of
// its construct was written, 0 otherwise.
#pragma once
#include <windows.h>
#include <cstdint>
#include "files/rtf_instance.h"

int RtfWriteHeader(RtfInstance* inst, LPCSTR name);
int RtfMemWriteHeader(RtfInstance* inst);
int RtfWriteTrailer(RtfInstance* inst);
int RtfWriteFontEntry(RtfInstance* inst, const RtfFontRecord* font);
int RtfMemWriteFontEntry(RtfInstance* inst, const RtfFontRecord* font);
int RtfWriteColorEntry(RtfInstance* inst, const RtfColorRecord* color);
int RtfMemWriteColorEntry(RtfInstance* inst, const RtfColorRecord* color);
int RtfWriteStyleEntry(RtfInstance* inst, const RtfStyleRecord* style);
int RtfMemWriteStyleEntry(RtfInstance* inst, const RtfStyleRecord* style);
int RtfWriteDateTime(RtfInstance* inst, const RtfDateRecord* date);
int RtfMemWriteDateTime(RtfInstance* inst, const RtfDateRecord* date);
int RtfWriteBitmapPict(RtfInstance* inst, const RtfPictureRecord* pict);
int RtfMemWriteBitmapPict(RtfInstance* inst, const RtfPictureRecord* pict);
int RtfWriteMetafilePict(RtfInstance* inst, const RtfPictureRecord* pict);
int RtfMemWriteMetafilePict(RtfInstance* inst, const RtfPictureRecord* pict);
int RtfWriteTextRun(RtfInstance* inst, const RtfCharRun* run, int braces);
int RtfMemWriteTextRun(RtfInstance* inst, const RtfCharRun* run, int braces);
int RtfWriteEscapedText(RtfInstance* inst, const RtfTextRecord* text);
int RtfMemWriteEscapedText(RtfInstance* inst, const RtfTextRecord* text);
// Fixed text of a message, to the file or to the memory output.
int RtfWriteString(RtfInstance* inst, bool memory, const char* text);
// Decimal text of a number; the buffer holds at least 12 bytes.
char* RtfIntToText(char* buffer, int32_t value);
// Two small hexadecimal digits and a NUL.
void RtfByteToHex(uint8_t value, char* buffer);
// Draws the bitmap into a new memory metafile; false when it cannot.
bool RtfBitmapToMetafilePict(HBITMAP bitmap, METAFILEPICT* out);

#ifdef KV_TEST_BUILD
// Fault injection for tests: while set, the memory output cannot grow, as
// when memory runs out.
extern bool gRtfTestFailOutputGrowth;
#endif
