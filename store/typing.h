// The edits that typing makes: a character typed at the caret, a line split
// at the caret (Return), a new empty line above the caret line and the raw
// insertion of bytes at the caret.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// A line's text never reaches this many bytes: typing splits the line at the
// caret first when max(used length, caret column) + 16 reaches it.
constexpr uint32_t kMaxLineBytes = 16384;
constexpr uint32_t kLineSplitMargin = 16;
// Nested type-ahead calls stop taking characters from the queue at this depth.
constexpr uint16_t kTypeAheadDepth = 100;

// 1 done or refused with a beep, 0 failed.
int TextInsertChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint8_t character, int record);
int TextSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, int update, int copyRuler, int record, int paragraphEnd);
int TextNewLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, int record);
// 1, or 0 when the text block cannot grow or the runs cannot be prepared
// (the line's text is then as it was).
int TextInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* caretLine,
                    const uint8_t* bytes, uint16_t count, uint16_t itemKind);

// Makes room in the caret line's text for one anchor byte at the caret:
// blanks up to a caret beyond the text (before the paragraph mark on the last
// line, which stays last), then one byte more. Answers the caret line again,
// or null when the text cannot grow (the line would reach the length limit,
// or memory ran out).
TextLine* GrowCaretLineForAnchor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Puts an anchor byte into a line's text at the column, the rest moving up.
bool PutAnchorByte(PagedHeap* heap, TextLine* line, uint16_t column, uint8_t anchor);

// The typing entry of a character message, what the keyboard code does with
// a typed character: nothing before the document is ready, code 14 opens a
// new line, other control characters are ignored, a character at ordinary
// text goes in with undo recording (LXN_OPFAILED when that fails).  Answers
// the message result: 0 when the character was handled, 1 when ignored.
LRESULT TypingCharEntry(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        uint8_t character);

// Told once, before the layout of a typed character first moves text from
// line to line, while the editor watches the key (the character itself is
// in the caret line by then): the editor records the view as the key found
// it only when the key changes a line break, which most keys do not.
class LayoutChangeWatch {
public:
    virtual void BeforeLayoutChange() = 0;

protected:
    ~LayoutChangeWatch() = default;
};
// Installs the watch (null: none); answers the one installed before, which
// the caller puts back when its key is done.
LayoutChangeWatch* SetLayoutChangeWatch(LayoutChangeWatch* watch);
// Tells the installed watch that the layout is about to change lines.
void NoteLayoutChange();

#ifdef KV_TEST_BUILD
// Number of times typing laid its text out (reflowed or repainted) since the
// last reset: tests count how many type-ahead characters one layout served.
unsigned TypingTestLayoutCount();
void TypingTestResetLayoutCount();
#endif
