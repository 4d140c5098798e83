// The document's records: text lines and style runs in record pools, the
// lines' ruler lists, and the TextStore that holds a document's tables.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/paged_heap.h"

class FontTable;
class UndoList;
class ViewStateStack;
class MetaFileArray;
class HandleArray;
class ObjectArray;
struct JustifyEntry;

// Address of a record in a record pool: pool block index and byte offset.
#pragma pack(push, 1)
struct BlockRef {
    uint16_t block;
    uint16_t offset;
};
#pragma pack(pop)
static_assert(sizeof(BlockRef) == 4, "BlockRef is 4 bytes");

// One entry of a pool block table.
#pragma pack(push, 1)
struct PoolBlockEntry {
    BlockHandle block;  // the pool block in the heap
    uint16_t capacity;  // slots in the block
    uint16_t freeSlots;
};
#pragma pack(pop)
static_assert(sizeof(PoolBlockEntry) == 8, "pool table entry is 8 bytes");

// Pool geometry.
constexpr uint16_t kLineSlotSize = 38;
constexpr uint16_t kRunSlotSize = 12;
constexpr uint16_t kLineSlots = 431;
constexpr uint16_t kRunSlots = 1365;
constexpr uint32_t kLinePoolBytes = 16378;  // 431 x 38
constexpr uint32_t kRunPoolBytes = 16380;   // 1365 x 12
constexpr uint16_t kFreeSlotMark = 1;       // second word of a free slot
constexpr uint32_t kMemoryReserveBytes = 8192;

// TextLine flags.
enum : uint16_t {
    LineAlignMask = 0x0003,     // 0 left, 1 right, 2 centred, 3 justified
    LineDisplay = 0x0004,       // counted and stopped on by the view's walks
    LineContinues = 0x0008,     // the paragraph continues on the next line
    LineHardEnd = 0x0010,       // hard line end
    LinePageBreak = 0x0020,     // hard page break after the line
    LineHasRuler = 0x0080,      // a RulerList is present
    LineSpacingMask = 0x0300,   // 0x000 single, 0x100 one and a half, 0x200 double
    LineHidden = 0x0400,
    LinePageStart = 0x0800,     // a page starts at this line
    LineProtected = 0x1000,
    LineFlag2000 = 0x2000,      // its own paragraph command; hidden when printing
    LineHasParaText = 0x4000,   // an attached paragraph text is present
};
enum : uint16_t {
    LineAlignLeft = 0,
    LineAlignRight = 1,
    LineAlignCentre = 2,
    LineAlignJustify = 3,
    LineSpacingSingle = 0x0000,
    LineSpacingOneHalf = 0x0100,
    LineSpacingDouble = 0x0200,
};

// One line of text (38-byte pool slot).
#pragma pack(push, 1)
struct TextLine {
    uint16_t nextBlock;
    uint16_t nextOffset;
    uint16_t prevBlock;
    uint16_t prevOffset;
    uint16_t UsedLen;         // bytes of the text in use
    uint16_t ascent;          // screen pixels above the base line
    uint16_t descent;         // screen pixels below it
    uint16_t flags;           // Line* flags
    uint8_t level;            // paragraph level
    uint8_t kind;             // paragraph kind
    uint16_t firstRunOffset;  // 0: no run
    uint16_t firstRunBlock;
    BlockHandle rulerList;    // with LineHasRuler
    BlockHandle text;         // the line's bytes
    uint32_t reserved;        // always 0
    BlockHandle paraText;     // with LineHasParaText
};
#pragma pack(pop)
static_assert(sizeof(TextLine) == 38, "TextLine slot is 38 bytes");
static_assert(offsetof(TextLine, UsedLen) == 8, "TextLine layout");
static_assert(offsetof(TextLine, flags) == 14, "TextLine layout");
static_assert(offsetof(TextLine, firstRunOffset) == 18, "TextLine layout");
static_assert(offsetof(TextLine, rulerList) == 22, "TextLine layout");
static_assert(offsetof(TextLine, text) == 26, "TextLine layout");
static_assert(offsetof(TextLine, paraText) == 34, "TextLine layout");

// Style run types.
enum : uint16_t {
    RunText = 0,
    RunTab = 1,
    RunText2 = 2,
    RunMark3 = 3,         // no width
    RunMark4 = 4,         // no width
    RunLineDrawing = 5,
    RunPicture = 6,
    RunObject = 7,        // reserved object
    RunFieldFirst = 8,    // 8 and above: input field, the type is its id
};
// Style bits of a text run.
enum : uint8_t {
    RunBold = 0x01,
    RunUnderline = 0x02,
    RunItalic = 0x04,
    RunStrike = 0x08,
    RunSubscript = 0x10,
    RunSuperscript = 0x20,
};
// Anchor bytes standing for object runs in a line's text.
enum : uint8_t {
    AnchorField = 1,
    AnchorColumnStart = 2,
    AnchorColumnEnd = 3,
    AnchorPicture = 4,
    AnchorLineDrawing = 5,
    AnchorObject = 6,
    AnchorTab = 9,
};

// One item of a line (12-byte pool slot).
#pragma pack(push, 1)
struct StyleRun {
    uint16_t nextBlock;
    uint16_t nextOffset;  // 0 ends the chain
    uint16_t type;        // Run* types
    uint16_t wStyleLen;   // text bytes covered
    union {
        struct {
            uint8_t style;  // Run* style bits
            uint8_t color;  // index into the colour table
            int16_t font;   // index into the font table
        };
        BlockHandle object;  // types 5 and above: the object record
    };
};
#pragma pack(pop)
static_assert(sizeof(StyleRun) == 12, "StyleRun slot is 12 bytes");
static_assert(offsetof(StyleRun, type) == 4, "StyleRun layout");
static_assert(offsetof(StyleRun, wStyleLen) == 6, "StyleRun layout");
static_assert(offsetof(StyleRun, object) == 8, "StyleRun layout");

// A line's tab stops and indents: count, reserved, then count markers.
#pragma pack(push, 1)
struct TabMarker {
    int32_t position;      // printer pixels
    int32_t positionUnits; // document units
    uint8_t kind;
    uint8_t extra;
};
struct RulerList {
    uint8_t count;
    uint8_t reserved;
    TabMarker markers[1];  // count entries
};
#pragma pack(pop)
static_assert(sizeof(TabMarker) == 10, "TabMarker is 10 bytes");
static_assert(offsetof(RulerList, markers) == 2, "RulerList layout");
inline uint32_t RulerListBytes(uint32_t count) { return 2 + 10 * count; }

// Where a pool block's first-fit scan may start: every slot of pool block
// `index` (whose block is `block`) below `firstFree` is in use.
struct PoolScanHint {
    BlockHandle block;
    uint16_t index;
    uint16_t firstFree;
};
// Scan hints kept per kind, one for each pool block index modulo this.
constexpr unsigned kPoolScanHints = 64;
// The entries a pool table holds (its size over the entry size), as last
// read for the table `table`.
struct PoolTableSize {
    HGLOBAL table;
    uint16_t entries;
};

// Pool blocks whose free slots are known to be none, in groups of this many
// blocks: a set bit says that every block of its group had no free slot when
// it was last looked at and none of them has freed a slot since.
constexpr unsigned kPoolGroupBlocks = 32;
constexpr unsigned kPoolGroupWords = 0x10000 / kPoolGroupBlocks / 32;
struct PoolFullGroups {
    HGLOBAL table;  // the pool table the bits were taken from
    uint32_t bits[kPoolGroupWords];
};

// The document's tables, embedded in the editor's instance.
struct TextStore {
    FontTable* fontTable;
    UndoList* undoList;            // only with undo
    ViewStateStack* viewStack;     // none until the first push
    MetaFileArray* metaFiles;      // none until the first metafile picture
    HandleArray* handles;          // none until the first bitmap picture
    ObjectArray* objects;          // none until the first reserved object
    HGLOBAL lineTable;             // PoolBlockEntry per line pool block
    HGLOBAL runTable;              // PoolBlockEntry per run pool block
    HGLOBAL reserve;               // the 8,192-byte memory reserve
    COLORREF* colorTable;
    HGLOBAL docBlocks[2];          // format records of the native reader
    HGLOBAL fieldTable;            // none in a header or footer pane
    int32_t* advanceBuffer;        // one x-advance per character
    JustifyEntry* justifyTable;    // 129 entries at first
    // Lock cache: at most one pool block of each kind stays locked.
    PoolBlockEntry* lockedLineTable;
    uint8_t* lockedLineBlock;
    PoolBlockEntry* lockedRunTable;
    uint8_t* lockedRunBlock;
    uint16_t curLineBlock;
    uint16_t curRunBlock;
    BlockHandle lockedFieldText;   // field text locked for a client
    // Kept beside the pools so that allocation and look-ups skip repeated
    // work; reset whenever the pools are made or freed, checked before use.
    PoolScanHint lineHint[kPoolScanHints], runHint[kPoolScanHints];
    PoolTableSize lineTableSize, runTableSize;
    PoolFullGroups lineFull, runFull;
};

// The permanent last line of every document.
constexpr BlockRef kLastLine = {0, 0};
inline bool IsLastLine(uint16_t block, uint16_t offset) { return block == 0 && offset == 0; }
