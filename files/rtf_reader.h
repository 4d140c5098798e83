// The import half of the RTF filter: tokens, groups, destinations and the
// actions of the reader's control words, raising one notification each.
#pragma once
#include <windows.h>
#include <cstdint>
#include "files/rtf_instance.h"

// 0 cannot open; 1 empty, not RTF, or ended right after text or a word at
// the document level; 2 the input ended; 3 the document's closing brace read.
int RtfReadFile(HWND hwnd, LPCSTR name, RtfInstance* inst);
void RtfReadMemory(HWND hwnd, const char* text, RtfInstance* inst);
// 1 the group ended with its closing brace, 0 the input ended inside it.
int RtfReadGroupFile(HWND hwnd, RtfInstance* inst);
int RtfReadGroupMemory(HWND hwnd, RtfInstance* inst);
void RtfNextTokenFile(RtfInstance* inst, RtfToken* token);
void RtfNextTokenMemory(RtfInstance* inst, RtfToken* token);
void RtfClassifyToken(const char* text, RtfInstance* inst, int32_t last, RtfToken* token);
int RtfFindKeyword(int low, int high, const char* text, int32_t last);
// 0 match, 1 the token lies after the table word, 2 before it.
int RtfCompareKeyword(const char* text, int32_t last, const char* word, int length);
void RtfTranslateToken(HWND hwnd, RtfInstance* inst);
bool RtfIsContentToken(RtfInstance* inst, const RtfToken* token);
// The number written directly after the word's letters; -1 when there is
// none or it does not fit 32 bits.
int32_t RtfWordParam(const char* text, int32_t last);
int32_t RtfWordParamSigned(const char* text, int32_t last);
void RtfWordText(const char* text, RtfCharRun* run, RtfInstance* inst);
int RtfHexDigitValue(char c);
void RtfHexToBytes(RtfInstance* inst);
// Finds the metafile record of `function`; copies up to two parameter words.
int RtfFindMetaRecord(const uint8_t* bits, int32_t count, uint16_t function, uint16_t* out);
void RtfUpcaseText(RtfInstance* inst);
void RtfDowncaseText(RtfInstance* inst);
// Caches the lengths of the reader's control words (done before each import).
void RtfCacheKeywordLengths();

// Raises a notification; `value` sets the parameter slot as the code wants.
LRESULT RtfNotifyParent(HWND hwnd, UINT code, RtfInstance* inst, uint32_t value);
// GetParent of a filter window, the notifications' receiver (the filter
// window keeps it while one of the window's messages is handled and the
// window neither moves nor changes its style).
HWND RtfFilterParent(HWND hwnd);
// Frees the reader's token buffer and picture data.
void FreeReaderBuffers(RtfInstance* inst);

#ifdef KV_TEST_BUILD
// Fault injection for tests: while set, the token buffer cannot grow, as
// when memory runs out.
extern bool gRtfTestFailTokenGrowth;
#endif
