// The view-state stack's records: saved whole view states of an editor,
// held in the document's text store and freed with the document.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/containers.h"
#include "store/edit_instance.h"

#pragma pack(push, 1)
// One saved view state. The positions are kept at the instance's own widths.
struct ViewStateSnapshot {
    FindState find;
    uint16_t anchorColumn;        // the selection's first range
    uint32_t anchorLine;
    uint16_t caretEndColumn;
    uint32_t caretEndLine;
    BlockRef caretLine;
    int32_t hOrigin;
    int32_t hOrigin2;
    LongPos viewTop;
    BlockRef topLine;
    int32_t topLineY;
    LongPos caretLinePos;
    uint32_t topLineNumber;
    uint16_t caretPage;
    uint16_t caretColumn;
    int32_t caretX;
    uint32_t caretLineNumber;
    int32_t caretLineY;
    uint16_t caretItemKind;
    uint8_t insStyle;
    uint8_t insColor;
    uint8_t insExtra[2];
    uint16_t insFont;
    uint16_t caretHeight;
    uint16_t caretAscent;
    uint16_t caretDescent;
    uint16_t flagBits;            // the 13 flags, below
    RECT objectFrameRect;
};
#pragma pack(pop)

// The flags a snapshot keeps, with their place in the flag words.
enum : uint16_t {
    VS_SELECTION = 0x0001,        // B 0x0002
    VS_DOCREADY = 0x0002,         // B 0x0004
    VS_RULERHELD = 0x0004,        // B 0x0200
    VS_NOTIFYHELD = 0x0008,       // B 0x0400
    VS_BLOCKUNDO = 0x0010,        // B 0x0800
    VS_OBJECTFRAME = 0x0020,      // C 0x0002
    VS_LINEHOOK = 0x0040,         // C 0x0040
    VS_HELD43 = 0x0080,           // C 0x0200 to 0x2000: held 43, 60, 61, 20, 42
    VS_HELD60 = 0x0100,
    VS_HELD61 = 0x0200,
    VS_HELD20 = 0x0400,
    VS_HELD42 = 0x0800,
    VS_STATUSPENDING = 0x1000,    // D 0x1000
};

class ViewStateStack : public GlobalArray {
public:
    ViewStateSnapshot work;       // filled while pushing
    ~ViewStateStack() { Destroy(); }
};
