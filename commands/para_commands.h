// Paragraph commands: alignment, line spacing, protection and line flag
// 0x2000 over the lines the selection touches (or the caret paragraph).
// They change no text, record no undo action and leave the modified flag.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "commands/para_tabs.h"

// How CombineParaFlags joins a line's flags with the new bits.
enum : int {
    ParaFlagsTemplate = 0,   // alignment, spacing, 0x1000 and 0x2000 from the value
    ParaFlagsSet = 1,        // or the value's paragraph bits in
    ParaFlagsClear = 2,      // take them out
    ParaFlagsAlignment = 3,  // the alignment bits from the value
    ParaFlagsSpacing = 4,    // the spacing bits from the value
};

void CombineParaFlags(uint16_t* flags, uint16_t value, int mode);
// Combines the flags of the lines the selection reaches (whole paragraphs
// with `wholeParagraphs`), measures their heights again with `heights`, and
// brings the caret and the view up to date.
void ApplyParaFlags(const ParaContext& c, uint16_t value, int mode, int heights, int wholeParagraphs);

void SetParaAlignment(const ParaContext& c, uint32_t wParam);
void SetParaSpacing(const ParaContext& c, uint32_t wParam);
// editable: 1 clears the protected flag, 0 sets it. 1, or 0 without a selection.
int SetParaProtection(const ParaContext& c, int editable);
int SetParaFlag2000(const ParaContext& c, int on);
