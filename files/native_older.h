// The bodies of native documents of versions 1.0 to 1.13, with their older
// record layouts, read after the current reader has checked the header.
#pragma once
#include <stdint.h>

struct NativeReadState;

// Reads the rest of the stream into the document: 0, or 0x1FFFF on a
// failure after the document was changed.
uint32_t LoadDocumentBody(NativeReadState* r);
// An older bitmap record (0xC01D, or 0xC024 and its pieces): with the
// 18-byte picture head of versions up to 1.9 when eighteenByteHead.
// 1, or 0 on a read failure.
int ReadOldBitmap(NativeReadState* r, bool eighteenByteHead);
