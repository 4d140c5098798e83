// Painting the view one line at a time: the margin left of the text, each
// item of the line's run chain, the paragraph mark, the page-break line and
// the inversion of the selected part; the repaint of a run of lines after
// an edit, directly on the window's DC; and WM_PAINT, which shows the
// snapshot taken when drawing went off until it comes back on.
//
// Everything is drawn in screen pixels from the screen halves of the font
// records, at the positions the layout code gives; nothing is measured on
// the device.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include <vector>
#include "store/text_store.h"
#include "editor/view_update.h"
#include "store/typing.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;
struct FontRecord;

#pragma pack(push, 1)
// The object record of a line drawing.
struct LineDrawingObject {
    uint8_t style;
    uint8_t color;
    uint16_t font;
    uint16_t width;   // screen pixels
    uint16_t above;   // height above the base line
    uint16_t below;   // height below it
    uint16_t spare;
    uint32_t firstSegment;  // BlockHandle of a LineSegment, 0: none
};
// One segment of a line drawing, in printer pixels relative to the object's
// top-left corner.
struct LineSegment {
    uint32_t next;   // BlockHandle, 0 ends the chain
    uint8_t hidden;  // drawn only when 0
    uint8_t spare;
    int16_t x1, y1, x2, y2;
    uint8_t extra[8];
};
#pragma pack(pop)
static_assert(sizeof(LineDrawingObject) == 16, "LineDrawingObject layout");
static_assert(offsetof(LineDrawingObject, firstSegment) == 12, "LineDrawingObject layout");
static_assert(sizeof(LineSegment) == 22, "LineSegment is 22 bytes");
static_assert(offsetof(LineSegment, x1) == 6, "LineSegment layout");

// Modes of PaintLines.
enum : int16_t {
    PAINT_DOWN_FILL = -5,   // as -2
    PAINT_SPLIT_SCROLL = -4,
    PAINT_SPLIT_FITS = -3,
    PAINT_DOWN = -2,        // downward, the rest of the view filled after the last line
    PAINT_ONE = -1,         // the given line only
};

// clip null: the editor's view.  Any mode outside -5 to -1 paints nothing.
void PaintLines(HWND window, const RECT* clip, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset, int32_t y,
                int32_t startX, uint32_t lineNumber, int32_t reserved, int16_t mode);
void PaintLine(HWND window, HDC dc, const RECT* paint, TextStore* ts, EditInstance* inst, PagedHeap* heap,
               EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
               const TextLine* line, int32_t y, int32_t startX, uint32_t lineNumber, int32_t reserved,
               HBRUSH brush, COLORREF backColor);

// The line at the view's top: its block and offset, the view coordinate of
// its top (0 or above) and its number. With free scrolling the view's own
// top line; else the line found by walking up from the caret line.
void ViewTopLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* block, uint16_t* offset, int64_t* y,
                 uint32_t* number);

// Paints the view's lines that reach into clip (null: the whole view) on the
// given DC, from the line at the view's top, and the background below the
// document's last line: what a WM_PAINT handler draws between BeginPaint
// and EndPaint.
void PaintView(HWND window, HDC dc, const RECT* clip, TextStore* ts, EditInstance* inst, PagedHeap* heap,
               EditSelection* sel, const PrinterInfo* printer);

// The view band by band as PaintView paints it: the band of each shown line
// from the view's top (its top and height) with every input of that line's
// painting that an edit of lines can change (its text, items, height, flags,
// tab and paragraph data, whether a paragraph starts there, whether it is the
// document's last line), then the band below the last line. Where two records
// of one view hold the same band, a paint draws the same pixels there.
struct ViewBands {
    struct Band {
        int32_t top;
        int32_t height;
        uint32_t at;    // its inputs: bytes[at, at + size)
        uint32_t size;
        bool edited;    // shows less than its inputs: never the same as another band
    };
    std::vector<Band> bands;
    std::vector<uint8_t> bytes;
};
// A line already edited when the view is recorded: its band and the band
// after it (which reads the line's flags) are marked edited, and the record
// fails unless the line is in view with the band height it was shown with.
struct EditedLine {
    uint16_t block, offset;
    int32_t shownHeight;
};
// false when the view cannot be recorded so: not sized, a line that cannot be
// read, an object, picture or field in view (their painting reaches beyond
// the line's own inputs), or a view of more bands or text than a record keeps.
bool RecordViewBands(TextStore* ts, EditInstance* inst, PagedHeap* heap, ViewBands* out,
                     const EditedLine* edited = nullptr);

// The view a typed character starts from, kept while the character is
// handled with word wrap on for the window whose repaints are deferred
// (DeferViewRepaint). The bands are recorded when the key's layout first
// changes a line break (BeforeLayoutChange), when the key has changed its
// caret line alone: that line's band and the one after it count as changed,
// and nothing is recorded unless the caret line is in view with the height
// it was shown with. A repaint before then repaints the whole view.
// While it stands, a deferred repaint of that view invalidates only the
// bands whose painting changed since the view was recorded, or nothing when
// none did: every other band already shows what the paint after the key
// draws there, so the pixels after that paint are those of painting the
// whole view. The whole view is invalidated as before when a notification
// went out or something drew on the view since, when the view shows what a
// record does not hold (a selection, an object frame, paragraph marks or tab
// glyphs, a background picture, a borrowed DC, a zoom or a moved origin,
// panes, an object in view), or when the view settings changed (its size,
// the horizontal origin, the display options).
class TypedKeyView : public KeyRepaint, public LayoutChangeWatch {
public:
    TypedKeyView(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
    ~TypedKeyView();
    TypedKeyView(const TypedKeyView&) = delete;
    TypedKeyView& operator=(const TypedKeyView&) = delete;
    bool InvalidateChanged(HWND window, EditInstance* inst, HDC dc) override;
    // The record is taken here, before the key's layout first changes a
    // line break: till then the key has changed its caret line alone.
    void BeforeLayoutChange() override;

    struct Settings {
        int32_t hOrigin;
        uint16_t viewWidth, viewHeight;
        uint16_t flagsA, flagsB, flagsC, flagsD, flagsE;
        bool operator==(const Settings& o) const;
    };

private:
    HWND window_;
    TextStore* ts_;
    EditInstance* inst_;
    PagedHeap* heap_;
    KeyRepaint* previous_;
    LayoutChangeWatch* outerWatch_;
    bool pending_ = false;  // the record is still to be taken
    uint32_t generation_ = 0;  // of the library's editor windows, at the key's start
    EditedLine caret_{};    // the caret line as the key found it
    bool valid_ = false;
    uint32_t notifications_ = 0;
    uint32_t drawings_ = 0;
    Settings settings_{};
    ViewBands* bands_;   // the view as last recorded
    ViewBands* now_;     // the view as it now is, while compared
    ViewBands own_[2];   // the storage of a record made within another one
};

// WM_PAINT while drawing is off: the snapshot (when one is held) over the
// paint rectangle of a DC between BeginPaint and EndPaint.
void PaintSnapshot(HWND window, HDC dc, const RECT* paint, EditInstance* inst);

// WM_PAINT: the view painted on the given DC (wParam), else between
// BeginPaint and EndPaint over the update rectangle.  0.
LRESULT PaintMessage(HWND window, HDC given, TextStore* ts, EditInstance* inst, EditSelection* sel);

// What an item painter is given.
struct PaintItemArgs {
    HWND window;
    HDC dc;
    const RECT* paint;
    TextStore* ts;
    EditInstance* inst;
    PagedHeap* heap;
    const PrinterInfo* printer;
    int32_t x;              // window x of the item
    int32_t printerX;       // document printer x of the item
    int32_t baseX;          // the line's alignment base (tabs are measured from it)
    int32_t basePrinterX;
    const uint8_t* text;    // the line's text
    uint16_t start;         // the item's first character
    uint16_t count;         // characters of the item to draw
    const RulerList* ruler;
    const StyleRun* run;
    BlockRef runRef;
    const TextLine* line;
    int32_t lineY;          // top of the line band
    const FontRecord* font;
    void* object;           // the item's object record, locked, or null
    HBRUSH brush;           // the item's background (a field's shading)
    COLORREF backColor;
    HBRUSH lineBrush;       // the line's background, right of the last item
    int last;               // no run follows
};

// Draws the item and gives its screen and printer widths.
void PaintItem(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintTextRun(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintTab(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintLineDrawing(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintPicture(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintReservedObject(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
void PaintInputField(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth);
