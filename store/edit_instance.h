// The editor window's instance: one zero-filled moveable global block per
// editor window, its handle in window word 0, locked for exactly one message.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/long_pos.h"
#include "store/paged_heap.h"
#include "store/text_store.h"

// Flag word A: view settings.
enum : uint16_t {
    FlagA_InsertMode = 0x0001,
    FlagA_WordWrap = 0x0002,
    FlagA_GreyBackground = 0x0004,
    FlagA_FieldShading = 0x0008,
    FlagA_TabsShown = 0x0010,
    FlagA_ParaMarksShown = 0x0020,
    FlagA_SpacesShown = 0x0040,
    FlagA_FieldNamesShown = 0x0080,
    FlagA_InvisibleFieldsShown = 0x0100,
    FlagA_HiddenLinesShown = 0x0200,
    FlagA_ClientViewFlag = 0x0400,
    FlagA_PictureFrames = 0x0800,
    FlagA_UnadjustedFonts = 0x1000,
};
// Flag word B: document state.
enum : uint16_t {
    FlagB_MayDraw = 0x0001,
    FlagB_Selection = 0x0002,
    FlagB_DocReady = 0x0004,
    FlagB_Modified = 0x0008,
    FlagB_CaretWanted = 0x0010,
    FlagB_OwnVScroll = 0x0020,
    FlagB_FieldEditorWindow = 0x0040,
    FlagB_CaretExists = 0x0080,
    FlagB_DestroyingChildren = 0x0100,
    FlagB_RulerDataHeld = 0x0200,
    FlagB_NotifyHeld = 0x0400,
    FlagB_BlockUndo = 0x0800,
    FlagB_ApplySavedCursor = 0x1000,
    FlagB_OwnHScroll = 0x2000,
    FlagB_FieldEditing = 0x8000,
};
// Flag word C.
enum : uint16_t {
    FlagC_SharedDocument = 0x0001,
    FlagC_ObjectFrame = 0x0002,
    FlagC_DocumentMade = 0x0004,
    FlagC_FieldWidens = 0x0008,
    FlagC_HasFocus = 0x0010,
    FlagC_LineHook = 0x0040,
    FlagC_StatusTextShown = 0x0100,
    FlagC_Held43 = 0x0200,
    FlagC_Held60 = 0x0400,
    FlagC_Held61 = 0x0800,
    FlagC_Held20 = 0x1000,
    FlagC_Held42 = 0x2000,
    FlagC_Style80 = 0x4000,
    FlagC_KeyDown = 0x8000,
};
// Flag word D.
enum : uint16_t {
    FlagD_DisplayOnly = 0x0001,
    FlagD_InputNotify = 0x0002,
    FlagD_Undo = 0x0008,
    FlagD_FieldGrows = 0x0010,
    FlagD_DoubleClickSeen = 0x0020,
    FlagD_LeftButtonDown = 0x0040,
    FlagD_Unused0080 = 0x0080,
    FlagD_NoDragRect = 0x0100,
    FlagD_FieldViewFlag2 = 0x0200,
    FlagD_ReadOnlyCaret = 0x0400,
    FlagD_FreeScroll = 0x0800,
    FlagD_StatusPending = 0x1000,
    FlagD_ProtectedEditable = 0x2000,
    FlagD_OutputFlag = 0x4000,
    FlagD_CutOnDelete = 0x8000,
};
// Flag word E: panes.
enum : uint16_t {
    FlagE_ScrollTip = 0x0001,
    FlagE_PanesAllowed = 0x0002,
    FlagE_PanesShown = 0x0004,
    FlagE_PaneMask = 0x0018,
    FlagE_PaneShift = 3,
    FlagE_FooterLastFocus = 0x0020,
    FlagE_ScrollGesture = 0x0040,
    FlagE_SetAtCreation = 0x0100,
    FlagE_KeyRun = 0x0200,
    FlagE_ReEntry = 0x0400,
    FlagE_TypingReplaces = 0x0800,
};

// Editor window style bits read at creation.
enum : uint32_t {
    LXS_FIELDEDITOR = 0x0010,
    LXS_SHAREDHEAP = 0x0020,
    LXS_FIELDWIDENS = 0x0040,
    LXS_STYLE80 = 0x0080,
    LXS_INPUTNOTIFY = 0x0100,
    LXS_UNDO = 0x0200,
    LXS_FIELDGROWS = 0x0400,
    LXS_PANES = 0x0800,
};

// Child window ids.
enum : uint16_t {
    kEditorId = 3232,
    kHeaderPaneId = 3241,
    kFooterPaneId = 3242,
    kPaneBarId = 3243,
    kFieldEditorId = 3244,
    kClipViewerId = 3246,
    kPreviewId = 3256,
};

// One range of the selection; the two ends are in no particular order.
struct SelRange {
    uint16_t anchorColumn;
    uint32_t anchorLine;
    uint16_t caretColumn;
    uint32_t caretLine;
    SelRange* next;          // further ranges
};
struct EditSelection {
    SelRange first;
};

// The search's compiled pattern.
struct FindState {
    uint8_t skip[256];
    uint8_t gapSkip[256];
    uint32_t codes[128];
    uint32_t* codePointer;
    uint32_t codeCount;
    uint32_t* savedCodePointer;
    uint32_t matchLine;
    uint16_t matchLength;
    uint16_t matchColumn;
    // What the match rules read of the pattern when a later search reuses
    // it: the text as compiled (bounded) and its folding.
    uint8_t ignoreCase;
    char pattern[257];
};

// The answer of the queries whose result has two 32-bit parts.
struct ResultPair {
    uint32_t first;
    uint32_t second;
};

// The status window's layout, a record of the client: progress, column,
// line and page fields.
#pragma pack(push, 1)
struct StatusField {
    int32_t left, top, right, bottom;
    uint32_t off;            // non-zero: never drawn
    HFONT font;
};
struct StatusLayout {
    StatusField progress;
    StatusField column;
    StatusField line;
    StatusField page;
};
#pragma pack(pop)
static_assert(sizeof(StatusField) == 24, "StatusField layout");
static_assert(sizeof(StatusLayout) == 96, "StatusLayout layout");

constexpr uint16_t kNotifyTextSize = 80;

struct EditInstance {
    // 1. Page set-up, from the printer description.
    int32_t pageWidthPx;          // physical page in printer pixels
    int32_t pageHeightPx;
    int32_t printWidthPx;         // printable area in printer pixels
    int32_t printHeightPx;
    uint16_t pageWidthUnits;      // the same in document units
    uint16_t pageHeightUnits;
    uint16_t printWidthUnits;
    uint16_t printHeightUnits;
    // Page format: printer pixels, then document units.
    uint16_t textWidthPx;
    uint16_t textHeightPx;
    uint16_t defTabWidthPx;
    int16_t leftMarginPx;
    int16_t topMarginPx;
    uint16_t textWidthUnits;
    uint16_t textHeightUnits;
    uint16_t defTabWidthUnits;
    uint16_t leftMarginUnits;
    uint16_t topMarginUnits;

    // 2. View and caret.
    RECT viewRect;                // client view in logical units
    HRGN viewClipRgn;
    int32_t hOrigin;              // horizontal origin
    int32_t hOrigin2;             // second horizontal value of the view
    uint16_t caretColumn;         // byte offset in its line
    int32_t caretX;
    int32_t wantedX;              // x kept over vertical caret moves
    uint32_t caretLineNumber;
    BlockRef caretLine;
    int32_t caretLineY;           // y of the caret line in the view
    LongPos caretLinePos;
    BlockRef topLine;
    uint32_t topLineNumber;
    int32_t topLineY;
    LongPos viewTop;              // the view's top position
    LongPos docHeight;            // the view's document height
    uint16_t caretPage;
    uint32_t viewCounter;         // set to 1 when a document is made
    uint16_t viewWidth;
    uint16_t viewHeight;
    uint16_t lineBlockCount;      // line pool blocks
    uint16_t runBlockCount;       // run pool blocks
    uint16_t colorCount;
    uint16_t lineHeight12;        // a 12-point line in screen pixels
    uint16_t caretItemKind;
    uint16_t caretItemState;
    uint8_t insStyle;             // insertion format
    uint8_t insColor;
    uint8_t insExtra[2];
    uint16_t insFont;
    uint16_t caretHeight;         // height of the caret line
    uint16_t caretAscent;
    uint16_t caretDescent;
    char paraMarkChar;            // 0xA4, or a blank in a field editor
    char decimalSep;
    uint16_t hScrollRange;
    int32_t headerHOrigin;        // last reported by the header pane
    int32_t footerHOrigin;        // and by the footer pane
    uint16_t unitsPerInch;        // 2540 unless set to 1000
    uint32_t savedStyle;          // window style bits saved
    int16_t splitterPos;          // header pane height; -1 not placed yet
    uint16_t lowestResources;     // lowest free-resources percent reported, 0xFFFF none
    uint16_t rulerDataSent;       // the caret paragraph's ruler data were sent
    uint8_t tabGlyphWidth;        // sizes of the shared glyph bitmaps
    uint8_t tabGlyphHeight;
    uint8_t breakGlyphWidth;
    uint8_t breakGlyphHeight;

    // 3. Flag words.
    uint16_t flagsA, flagsB, flagsC, flagsD, flagsE;

    // 4. Windows and GDI objects.
    HWND fieldEditor;
    uint16_t statusFlag;
    HWND preview;
    HWND owner;                   // a pane's parent, else the window itself
    HWND headerPane;
    HWND footerPane;
    HWND paneBar;
    HDC outputDC;                 // borrowed output device context
    HWND statusWindow;
    StatusLayout* statusLayout;
    HGDIOBJ cachedGdi[3];
    HBITMAP backBitmap;
    HBITMAP snapshotBitmap;
    HBITMAP fieldImage;           // the screen under the open field editor
    HCURSOR textCursor;
    uint16_t advanceCapacity;
    uint16_t justifyCapacity;
    uint32_t fieldTableBytes;
    uint16_t printerIndex;        // 0xFFFF: none
    uint16_t typeAheadNesting;
    PagedHeap* heap;              // own or the owner's
    HDC previewDC;                // the preview's rendering context
    // View settings and redraw.
    int32_t keptHOrigin;          // the horizontal origin when drawing was switched off
    RECT objectFrameRect;         // the object frame, logical units
    uint16_t frameHandle;         // grabbed frame handle: 0 none, 1-9 a handle, 10 inside on none
    uint16_t frameHandleMode;     // 0 nine handles, 1 one handle at the right edge
    POINT frameGrabOffset;        // from the pointer to the grabbed handle's edges
    HCURSOR frameKeptCursor;      // the class cursor replaced while a frame is shown
    HBRUSH fieldBrush;            // input-field background, 0 until a colour is set
    COLORREF fieldColor;
    HCURSOR savedClassCursor;     // the class cursor that comes back with the next document
    HCURSOR marginCursor;         // the pointer left of the text, 0: the arrow
    uint16_t vScrollByParent;     // non-zero: the parent manages the scroll bar
    uint16_t hScrollByParent;
    HBITMAP tipFace;              // the percentage tip's face while the thumb is dragged
    HBITMAP tipStrip;             // the view's column saved under the tip
    HWND clipViewerPane;          // hidden editor painting the owner-display view, 0 none
    HWND clipViewer;              // the clipboard viewer that last sent a clipboard message

    // 5. Notification payload.
    char notifyText[kNotifyTextSize];
    uint32_t notifyHandle;
    uint32_t notifyRulerData;
    uint16_t notifyItemType;
    int16_t notifyVScrollAmount;
    uint16_t notifyVRange;
    uint16_t notifyVPos;
    uint16_t notifyVExtra;
    int16_t notifyHChange;
    uint16_t notifyHRange;
    uint16_t notifyHPos;
    uint16_t notifyHVisible;
    uint16_t notifyFieldWidth;
    uint16_t notifyTextLen;
    int16_t notifyRunKind;
    uint16_t notifyWord;
    uint32_t notifyLong;
    uint16_t notifyPageCount;
    uint16_t notifyExtraWord;
    uint32_t notifyExtraLong;

    // 6. Print job, document information, RTF import and pagination.
    uint32_t docInfo[11];         // information strings and dates
    HGLOBAL creationStamp;        // date stamp blocks
    HGLOBAL saveStamp;
    uint32_t saveCounter;
    uint32_t version;
    uint16_t printMode;
    uint32_t printPosWord;
    uint32_t printPosLong;
    void* printOutput;
    void* rtfImport;
    uint16_t pageCount;
    BlockRef restartLine;         // pagination restart record
    uint32_t restartLineNumber;
    uint16_t restartPage;
    uint32_t restartReserved;
    uint16_t restartBits;
    uint32_t pageBodyHeight;
    uint32_t linesPerPercent;
    // Page rectangles of printing and pagination's report of pages reached.
    RECT printBodyRect;           // printer pixels
    RECT printHeaderRect;
    RECT printFooterRect;
    uint16_t pagesReported;
    uint32_t pageUsedHeight;      // height laid on the pagination cursor's page

    // 7-10.
    EditSelection selection;
    TextStore store;
    PagedHeap ownHeap;
    FindState find;
    ResultPair result;
    uint32_t saveValue;           // bytes the last native save wrote into memory, 0 for a file
};

// The heap an instance uses: its own or the owner's.
inline PagedHeap* InstanceHeap(EditInstance* inst) { return inst->heap; }
// The pane being edited: 0 none, 1 header, 2 footer.
inline unsigned ActivePane(const EditInstance* inst) {
    return (inst->flagsE & FlagE_PaneMask) >> FlagE_PaneShift;
}
