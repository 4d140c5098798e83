// Tab-stop and indent bar (class KV60ToolsTab): shows the caret paragraph's
// markers, lets the user set, drag and remove them, and reports each change.
#include "tools/tab_bar.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include "control/library.h"
#include <cstring>
#include <initializer_list>

namespace {

using TabRecord = ToolRecord<TabBarData>;

// The marker bitmaps, shared by every bar of the process.
constexpr int kBitmapIds[11] = {IDB_TAB_LEFT, IDB_TAB_RIGHT, IDB_TAB_DECIMAL, IDB_TAB_CENTER,
                                IDB_TAB_COUNTED, IDB_TAB_START, IDB_TAB_END, IDB_TAB_LEFTINDENT,
                                IDB_TAB_RIGHTINDENT, IDB_TAB_FIRSTLINE, IDB_TAB_DEFAULT};
// Indexed in the order of kBitmapIds, which KindBitmap must match. Index 10 is the default tab
// mark and belongs to no marker kind.
HBITMAP gBitmaps[11];
// Number of bars sharing the bitmaps: the first one loads them and the last one frees them.
int gBarCount = 0;
#ifdef KV_TEST_BUILD
// Makes SetMarker refuse a new tab stop as though the list could not grow.
BOOL gFailGrow = FALSE;
#endif

void LoadBitmaps()
{
    if (gBarCount++ > 0) return;
    // A bitmap that fails to load stays null, and Blit then draws nothing for it.
    for (int i = 0; i < 11; ++i) gBitmaps[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(kBitmapIds[i]));
}

void FreeBitmaps()
{
    // The test for a count of zero keeps a surplus call from taking the count below zero.
    if (gBarCount <= 0 || --gBarCount > 0) return;
    for (HBITMAP& b : gBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

HBITMAP KindBitmap(BYTE kind)
{
    switch (kind) {
    case TABK_LEFT: return gBitmaps[0];
    case TABK_RIGHT: return gBitmaps[1];
    case TABK_DECIMAL: return gBitmaps[2];
    case TABK_CENTER: return gBitmaps[3];
    case TABK_COUNTED: return gBitmaps[4];
    case TABK_START: return gBitmaps[5];
    case TABK_END: return gBitmaps[6];
    case TABK_LEFTINDENT: return gBitmaps[7];
    case TABK_RIGHTINDENT: return gBitmaps[8];
    case TABK_FIRSTLINE: return gBitmaps[9];
    // Blit accepts the null and skips the marker.
    default: return nullptr;
    }
}

// Depends on the numeric order of the TABK_ values: whatever is not above TABK_CENTER counts as a
// tab stop, and TABK_COUNTED is added by name.
bool IsTabStop(BYTE kind) { return kind <= TABK_CENTER || kind == TABK_COUNTED; }
// Narrower than IsTabStop: a TABK_COUNTED marker cannot be removed by dragging it off the bar.
bool IsDraggedOffKind(BYTE kind) { return kind <= TABK_CENTER; }

// Fixed kinds have one reserved slot each at the front of the list. The answer -1 means a tab stop
// or an unknown kind.
int FixedSlot(BYTE kind)
{
    switch (kind) {
    case TABK_LEFTINDENT: return TABSLOT_LEFTINDENT;
    case TABK_RIGHTINDENT: return TABSLOT_RIGHTINDENT;
    case TABK_START: return TABSLOT_START;
    case TABK_END: return TABSLOT_END;
    case TABK_FIRSTLINE: return TABSLOT_FIRSTLINE;
    default: return -1;
    }
}

// Offset of the hot spot (the point standing on the marker's position) from
// the bitmap's left edge.
int Hot(const TabBarData* d, BYTE kind)
{
    // For a bitmap 9 pixels wide this gives 4 for tab stops, 8 for the start boundary and right
    // indent, and 0 for the other kinds. Entries store the left edge, so code that needs the real
    // position adds this value and code that stores one subtracts it.
    if (IsTabStop(kind)) return d->bitmapWidth / 2;
    if (kind == TABK_START || kind == TABK_RIGHTINDENT) return d->bitmapWidth > 0 ? d->bitmapWidth - 1 : 0;
    return 0;
}

LONG PixelsToUnits(const TabBarData* d, LONG px)
{
    // The product is formed in 64 bits and the division truncates toward zero. At 96 pixels and
    // 2540 units per inch, 10 pixels become 264 units, and UnitsToPixels turns these back into 9,
    // so repeated conversion is not neutral.
    int res = d->resolution > 0 ? d->resolution : 96;
    return (LONG)((long long)d->unitsPerInch * px / res);
}
LONG UnitsToPixels(const TabBarData* d, LONG units)
{
    // The fallback keeps a zero unit from dividing by zero.
    int upi = d->unitsPerInch ? d->unitsPerInch : 2540;
    return (LONG)((long long)(d->resolution > 0 ? d->resolution : 96) * units / upi);
}

// Grid of a left-button drag: a sixteenth of an inch at 1000 units per inch,
// 2.5 mm at 2540; other units use a sixteenth of an inch too.
LONG GridUnits(const TabBarData* d, LONG units)
{
    // The step is kept in tenths because a sixteenth of 1000 is 62.5. For 1130 units at 1000 per
    // inch the step is 625: whole is 1, part10 is 1300, this rounds to 1250, and the result is
    // 1125. At 2540 the same 1130 gives 1250.
    long long step10 = d->unitsPerInch == 2540 ? 2500 : (long long)d->unitsPerInch * 10 / 16;
    if (step10 <= 0) return units;
    // Rounds down for negative values too, so part10 is never negative: -30 gives whole = -1 and a
    // remainder of 970.
    long long whole = units >= 0 ? units / 1000 : -((-(long long)units + 999) / 1000);
    long long part10 = ((long long)units - whole * 1000) * 10;
    long long rounded = (part10 + step10 / 2) / step10 * step10;
    return (LONG)(whole * 1000 + rounded / 10);
}

// Holds the movable list block locked for one scope; e is null when there is no block or locking
// fails. A LocalReAlloc may move the block and leave e stale, so the functions that resize the
// list end or avoid a lock before doing so. Nested locks are fine, as LocalLock counts them.
// Copying is ruled out because each lock must be undone once.
struct ListLock {
    explicit ListLock(HLOCAL handle) : h(handle), e(handle ? (TabBarEntry*)LocalLock(handle) : nullptr) {}
    ~ListLock() { if (e) LocalUnlock(h); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    HLOCAL h;
    TabBarEntry* e;
};

// The fixed slots come first, then the tab stops in ascending order of left edge.
int EntryCount(const TabBarData* d) { return TABSLOT_FIXED + d->tabCount; }

// Slot 5 is a filler of kind TABK_NONE and never counts as a marker, which is why the loops over
// the list skip it.
bool InList(const TabBarData* d, int slot) { return slot >= 0 && slot < EntryCount(d) && slot != 5; }

// Reading a slot's pixel position: the hot spot, TABBAR_ABSENT when absent.
LONG SlotPosition(const TabBarData* d, int slot)
{
    if (!InList(d, slot)) return TABBAR_ABSENT;
    ListLock l(d->list);
    if (!l.e || l.e[slot].left == TABBAR_ABSENT) return TABBAR_ABSENT;
    return l.e[slot].left + Hot(d, l.e[slot].kind);
}

void ClearTabs(TabBarData* d)
{
    // The count drops before the block shrinks, so a failed LocalReAlloc just leaves a larger
    // block behind. The fixed slots are kept.
    d->tabCount = 0;
    HLOCAL h = LocalReAlloc(d->list, sizeof(TabBarEntry) * TABSLOT_FIXED, LMEM_MOVEABLE);
    if (h) d->list = h;
}

void ClearFixed(TabBarData* d)
{
    ListLock l(d->list);
    if (!l.e) return;
    // The order must match the TABSLOT_ values returned by FixedSlot. An absent entry keeps its
    // kind, so later code can bring it back by writing left alone.
    static const BYTE kinds[TABSLOT_FIXED] = {TABK_LEFTINDENT, TABK_RIGHTINDENT, TABK_START, TABK_END,
                                               TABK_FIRSTLINE, TABK_NONE};
    for (int i = 0; i < TABSLOT_FIXED; ++i) l.e[i] = {0, TABBAR_ABSENT, kinds[i]};
}

// Setting or clearing the first-line indent by itself.
void SetFirstLine(TabBarData* d, LONG left, DWORD engine)
{
    // Overwrites the slot without a boundary test. Passing TABBAR_ABSENT as left clears it.
    ListLock l(d->list);
    if (l.e) l.e[TABSLOT_FIRSTLINE] = {engine, left, TABK_FIRSTLINE};
}

// Sets a marker; answers its slot, or -1 when refused (outside the
// boundaries, an unknown kind, or the list could not grow).
int SetMarker(TabBarData* d, BYTE kind, LONG left, DWORD engine)
{
    int fixed = FixedSlot(kind);
    // A fixed marker replaces its predecessor and is not checked against the boundaries; only tab
    // stops are.
    if (fixed >= 0) {
        ListLock l(d->list);
        if (!l.e) return -1;
        l.e[fixed] = {engine, left, kind};
        if (kind == TABK_LEFTINDENT) d->pickedPixel = left;
        return fixed;
    }
    if (!IsTabStop(kind)) return -1;
    // The hot spot, not the left edge, must lie strictly between the boundaries that are present.
    // With a 9-pixel bitmap, left = 10 puts it at 14, so a start boundary at 14 refuses it.
    LONG pos = left + Hot(d, kind);
    LONG start = SlotPosition(d, TABSLOT_START), end = SlotPosition(d, TABSLOT_END);
    if (start != TABBAR_ABSENT && pos <= start) return -1;
    if (end != TABBAR_ABSENT && pos >= end) return -1;
#ifdef KV_TEST_BUILD
    if (gFailGrow) return -1;
#endif
    if (d->tabCount == 0xFFFF) return -1;
    // The block grows before anything is changed, so on failure the old list and count still hold.
    // The boundary checks above have already dropped their locks.
    HLOCAL h = LocalReAlloc(d->list, sizeof(TabBarEntry) * (EntryCount(d) + 1), LMEM_MOVEABLE);
    if (!h) return -1;
    d->list = h;
    ListLock l(d->list);
    if (!l.e) return -1;
    // n is the index of the new, still unused cell. Using <= places a newcomer behind entries with
    // the same left edge, and the entries after it move up by one.
    int n = EntryCount(d), at = TABSLOT_FIXED;
    while (at < n && l.e[at].left <= left) ++at;
    for (int k = n; k > at; --k) l.e[k] = l.e[k - 1];
    l.e[at] = {engine, left, kind};
    ++d->tabCount;
    return at;
}

// Removing takes the slot's tab stop out of the list.
void RemoveSlot(TabBarData* d, int slot)
{
    // Fixed slots are never taken out of the list, just marked absent. Slot 5 and indexes out of
    // range are ignored.
    if (slot < TABSLOT_FIXED || slot >= EntryCount(d)) {
        if (InList(d, slot)) {
            ListLock l(d->list);
            if (l.e) l.e[slot].left = TABBAR_ABSENT;
        }
        return;
    }
    {
        ListLock l(d->list);
        if (!l.e) return;
        // The lock covers the shift alone and ends before the block is resized. The count is
        // lowered first, so EntryCount gives the new size.
        for (int k = slot; k + 1 < EntryCount(d); ++k) l.e[k] = l.e[k + 1];
    }
    --d->tabCount;
    HLOCAL h = LocalReAlloc(d->list, sizeof(TabBarEntry) * EntryCount(d), LMEM_MOVEABLE);
    if (h) d->list = h;
}

// Moves a marker; a tab stop goes back into pixel order. Answers its slot.
int MoveMarker(TabBarData* d, int slot, LONG left)
{
    ListLock l(d->list);
    if (!l.e || !InList(d, slot)) return slot;
    // Fixed slots keep their place whatever their position.
    if (slot < TABSLOT_FIXED) {
        l.e[slot].left = left;
        return slot;
    }
    // The entry is taken out before the search, so its old position, which is TABBAR_ABSENT during
    // a drag, cannot disturb the comparison. Moving 10 to 40 among 10, 30, 50 closes up to 30, 50,
    // stops at 50 and yields 30, 40, 50. The count does not change, so one lock suffices.
    TabBarEntry moved = l.e[slot];
    moved.left = left;
    int n = EntryCount(d);
    for (int k = slot; k + 1 < n; ++k) l.e[k] = l.e[k + 1];
    int at = TABSLOT_FIXED;
    while (at < n - 1 && l.e[at].left <= left) ++at;
    for (int k = n - 1; k > at; --k) l.e[k] = l.e[k - 1];
    l.e[at] = moved;
    return at;
}

bool OverlapsPresent(const TabBarData* d, LONG left)
{
    ListLock l(d->list);
    if (!l.e) return false;
    for (int i = 0; i < EntryCount(d); ++i) {
        if (i == 5 || l.e[i].left == TABBAR_ABSENT) continue;
        // Two bitmaps collide when their half-open spans meet: at width 9, left edges 10 and 18
        // overlap but 10 and 19 do not. A marker being dragged is marked absent and so does not
        // collide with itself.
        if (left < l.e[i].left + d->bitmapWidth && l.e[i].left < left + d->bitmapWidth) return true;
    }
    return false;
}

void Blit(HDC dc, HBITMAP bmp, int x, int y)
{
    if (!bmp) return;
    BITMAP bm;
    if (!GetObjectA(bmp, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    // SRCAND leaves the destination unchanged under white pixels and darkens it elsewhere. Markers
    // therefore need an erased background, and the bar's invalidations ask for erasing.
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Marker positions are bar pixels, independent of scrolling. With leftEdge 20 and scroll 30, left
// = 100 appears at client x 90. DragLeft does the reverse.
int ClientX(const TabBarData* d, LONG left) { return d->leftEdge + (int)left - d->scroll; }

void PaintDefaultMarks(HDC dc, const TabBarData* d, const TabBarEntry* e, int clientWidth)
{
    // Marks are drawn for a default distance of at least 100 units.
    if (d->defaultTab <= 99) return;
    LONG start = TABBAR_ABSENT;
    if (d->tabCount) {
        // The list is sorted, so its last entry is the rightmost tab stop, and the default marks
        // begin after it. Without tab stops they begin after the left indent or first-line indent,
        // whichever is further left.
        const TabBarEntry& last = e[EntryCount(d) - 1];
        start = last.left + Hot(d, last.kind);
    } else {
        LONG li = e[TABSLOT_LEFTINDENT].left, fl = e[TABSLOT_FIRSTLINE].left;
        if (li != TABBAR_ABSENT) start = li + Hot(d, TABK_LEFTINDENT);
        if (fl != TABBAR_ABSENT && (start == TABBAR_ABSENT || fl + Hot(d, TABK_FIRSTLINE) < start))
            start = fl + Hot(d, TABK_FIRSTLINE);
    }
    if (start == TABBAR_ABSENT || e[TABSLOT_RIGHTINDENT].left == TABBAR_ABSENT) return;
    LONG right = PixelsToUnits(d, e[TABSLOT_RIGHTINDENT].left + Hot(d, TABK_RIGHTINDENT));
    LONG s = PixelsToUnits(d, start);
    // The first mark is the next multiple strictly beyond the start: with a distance of 500, both
    // 1000 and 1200 give 1500, and a negative start gives 0. Marks run up to and including the
    // right indent.
    long long m = ((long long)(s >= 0 ? s / d->defaultTab : -1) + 1) * d->defaultTab;
    BITMAP bm = {};
    if (gBitmaps[10]) GetObjectA(gBitmaps[10], sizeof bm, &bm);
    for (; m <= right; m += d->defaultTab) {
        int x = ClientX(d, UnitsToPixels(d, (LONG)m) - bm.bmWidth / 2);
        if (x > clientWidth) break;
        Blit(dc, gBitmaps[10], x, 1);
    }
}

void TabPaint(HWND hwnd, const TabBarData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.right > 0 && rc.bottom > 0) {
        RECT top = {rc.left, 0, rc.right, 1}, bottom = {rc.left, rc.bottom - 1, rc.right, rc.bottom};
        SetBkColor(dc, RGB(255, 255, 255));
        // ExtTextOutA with ETO_OPAQUE and no text serves as a plain fill, here for the top and
        // bottom rows.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &top, nullptr, 0, nullptr);
        SetBkColor(dc, RGB(0x7F, 0x7F, 0x7F));
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &bottom, nullptr, 0, nullptr);
        ListLock l(d->list);
        // Markers are drawn from row 1, below the white line. A picked marker is absent and so
        // stays out of the picture.
        if (l.e) {
            for (int i = 0; i < EntryCount(d); ++i)
                if (i != 5 && l.e[i].left != TABBAR_ABSENT) Blit(dc, KindBitmap(l.e[i].kind), ClientX(d, l.e[i].left), 1);
            PaintDefaultMarks(dc, d, l.e, rc.right);
        }
    }
    EndPaint(hwnd, &ps);
}

int HitTest(const TabBarData* d, int x, int y)
{
    ListLock l(d->list);
    if (!l.e) return -1;
    // The left indent answers to the lower half and the first-line indent to the upper half, so
    // both can be grabbed when they stand at the same place. For a bitmap 14 high, half is 8: rows
    // 8 to 15 against rows 1 to 8. Where areas overlap, the lower slot wins.
    int half = d->bitmapHeight / 2 + 1;
    for (int i = 0; i < EntryCount(d); ++i) {
        if (i == 5 || l.e[i].left == TABBAR_ABSENT) continue;
        int x0 = ClientX(d, l.e[i].left);
        int y0 = 1, y1 = d->bitmapHeight + 1;
        if (l.e[i].kind == TABK_LEFTINDENT) y0 = half;
        if (l.e[i].kind == TABK_FIRSTLINE) y1 = half;
        if (x >= x0 && x < x0 + d->bitmapWidth + 1 && y >= y0 && y <= y1) return i;
    }
    return -1;
}

// Copies the snapshot back over the rectangles last drawn while dragging.
void RestoreSnapshot(HWND hwnd, TabBarData* d)
{
    // Emptying each rectangle after copying makes a second call harmless. The rectangles are in
    // client coordinates, like the snapshot.
    if (!d->snapshot) return;
    HDC dc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, d->snapshot);
    for (RECT* r : {&d->drawnRect, &d->drawnPartnerRect})
        if (!IsRectEmpty(r)) {
            BitBlt(dc, r->left, r->top, r->right - r->left, r->bottom - r->top, mem, r->left, r->top, SRCCOPY);
            SetRectEmpty(r);
        }
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(hwnd, dc);
}

void DrawDragged(HWND hwnd, TabBarData* d, BYTE kind, LONG left)
{
    // The caller restores the snapshot first, since the rectangles recorded here replace those of
    // the last drawing. The start boundary carries the end boundary along, and the left indent
    // carries the first-line indent, at the distance measured on the press.
    HDC dc = GetDC(hwnd);
    int x = ClientX(d, left);
    Blit(dc, KindBitmap(kind), x, 1);
    SetRect(&d->drawnRect, x, 1, x + d->bitmapWidth + 1, d->bitmapHeight + 2);
    int offset = kind == TABK_START ? d->partnerOffset45 : kind == TABK_LEFTINDENT ? d->partnerOffset69 : TABBAR_ABSENT;
    if (offset != TABBAR_ABSENT) {
        int px = x + offset;
        Blit(dc, KindBitmap(kind == TABK_START ? TABK_END : TABK_FIRSTLINE), px, 1);
        SetRect(&d->drawnPartnerRect, px, 1, px + d->bitmapWidth + 1, d->bitmapHeight + 2);
    }
    ReleaseDC(hwnd, dc);
}

bool OffBar(const TabBarData* d, BYTE kind, int y)
{
    // Rows 1 to bitmapHeight + 1 belong to the bar. Indents and boundaries are never off it, so
    // they follow the pointer at any height.
    return IsDraggedOffKind(kind) && (y < 1 || y > d->bitmapHeight + 1);
}

// Position (left edge, bar pixels) the mouse at client x gives the marker of
// `kind`: rounded to the grid for a left-button drag. Sets lastUnits.
LONG DragLeft(TabBarData* d, BYTE kind, int x)
{
    // A left drag puts the hot spot at the pointer and rounds it; a right drag keeps the grab
    // distance and does not round. At 96 pixels and 2540 units per inch, with no offsets, x = 50
    // gives 1322 units, rounded to 1250, which is pixel 47. lastUnits describes the hot spot,
    // while the return value is the left edge.
    LONG pos = x - d->leftEdge + d->scroll - d->grabOffset;
    if (!d->rightButton) {
        d->lastUnits = GridUnits(d, PixelsToUnits(d, pos));
        pos = UnitsToPixels(d, d->lastUnits);
    } else {
        d->lastUnits = PixelsToUnits(d, pos);
    }
    return pos - Hot(d, kind);
}

void DeleteSnapshot(TabBarData* d)
{
    // The drawn rectangles have no meaning without their snapshot and go with it.
    if (d->snapshot) DeleteObject(d->snapshot);
    d->snapshot = nullptr;
    SetRectEmpty(&d->drawnRect);
    SetRectEmpty(&d->drawnPartnerRect);
}

// Puts the picked marker (and its hidden partner) back where they were.
void UnhidePicked(TabBarData* d)
{
    // Must run while TABF_PICKED is still set and the partner offsets still hold. An offset of
    // TABBAR_ABSENT means that no partner was hidden.
    if (!(d->flags & TABF_PICKED) || !InList(d, d->currentSlot)) return;
    ListLock l(d->list);
    if (!l.e) return;
    l.e[d->currentSlot].left = d->pickedPixel;
    if (d->currentSlot == TABSLOT_START && d->partnerOffset45 != TABBAR_ABSENT)
        l.e[TABSLOT_END].left = d->pickedPixel + d->partnerOffset45;
    if (d->currentSlot == TABSLOT_LEFTINDENT && d->partnerOffset69 != TABBAR_ABSENT)
        l.e[TABSLOT_FIRSTLINE].left = d->pickedPixel + d->partnerOffset69;
}

bool Notify(HWND hwnd, TabRecord& rec, BYTE kind, BYTE event)
{
    // On false the record has been abandoned, so the caller must return without touching rec or a
    // pointer taken from it.
    if (ToolNotify(hwnd, TabBarCode(kind, event))) return true;
    rec.Abandon();
    return false;
}

void TabMove(HWND hwnd, TabRecord& rec, int x, int y);

void TabPress(HWND hwnd, TabRecord& rec, int x, int y, bool right)
{
    TabBarData* d = rec.get();
    // A second button pressed during a drag is ignored. Otherwise the press picks the marker under
    // the pointer or prepares a new one, captures the mouse, photographs the bar without the
    // picked marker, and makes a first move.
    if (d->flags & TABF_BUTTONDOWN) return;
    d->scrollAtPress = d->scroll;
    d->flags |= TABF_BUTTONDOWN;
    d->rightButton = right ? 1 : 0;
    SetCapture(hwnd);
    int slot = HitTest(d, x, y);
    if (slot >= 0) {
        ListLock l(d->list);
        TabBarEntry& e = l.e[slot];
        d->flags |= TABF_PICKED;
        d->currentSlot = (WORD)slot;
        // Kind, position and engine value are saved before the entry is hidden; UnhidePicked needs
        // the position to put it back.
        d->currentKind = e.kind;
        d->pickedPixel = e.left;
        d->answer.engineValue = e.engineValue;
        SetRect(&d->pickedRect, ClientX(d, e.left), 1, ClientX(d, e.left) + d->bitmapWidth + 1, d->bitmapHeight + 2);
        // Distance from hot spot to pointer, so a marker grabbed off centre with the right button
        // does not jump.
        d->grabOffset = right ? (x - d->leftEdge + d->scroll) - (e.left + Hot(d, e.kind)) : 0;
        // Hiding it keeps it out of the repaint, the snapshot and the overlap test.
        e.left = TABBAR_ABSENT;
        d->partnerOffset45 = d->partnerOffset69 = TABBAR_ABSENT;
        // The partner is hidden too and remembered as a distance, so that it can be drawn and
        // dropped relative to the new position.
        if (slot == TABSLOT_START && l.e[TABSLOT_END].left != TABBAR_ABSENT) {
            d->partnerOffset45 = l.e[TABSLOT_END].left - d->pickedPixel;
            l.e[TABSLOT_END].left = TABBAR_ABSENT;
        }
        if (slot == TABSLOT_LEFTINDENT && l.e[TABSLOT_FIRSTLINE].left != TABBAR_ABSENT) {
            d->partnerOffset69 = l.e[TABSLOT_FIRSTLINE].left - d->pickedPixel;
            l.e[TABSLOT_FIRSTLINE].left = TABBAR_ABSENT;
        }
    } else {
        // No marker was hit: the drag carries a new one of the chosen tab kind, which enters the
        // list on release.
        d->flags &= ~TABF_PICKED;
        d->currentKind = d->tabKind;
        d->currentSlot = TABSLOT_NONE;
        d->grabOffset = 0;
        d->partnerOffset45 = d->partnerOffset69 = TABBAR_ABSENT;
    }
    // The snapshot shows the bar without the picked marker.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DeleteSnapshot(d);
    HDC dc = GetDC(hwnd);
    // If this fails, dragging still works, but RestoreSnapshot does nothing.
    d->snapshot = CreateCompatibleBitmap(dc, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
    if (d->snapshot) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, d->snapshot);
        BitBlt(mem, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ReleaseDC(hwnd, dc);
    // Shows the marker at the pressed point without waiting for the mouse to move.
    TabMove(hwnd, rec, x, y);
}

void TabMove(HWND hwnd, TabRecord& rec, int x, int y)
{
    TabBarData* d = rec.get();
    // With no button down, just the pointer position in bar pixels is reported, under TABK_NONE,
    // so that TABBARM_GETCURPOS adds no hot spot.
    if (!(d->flags & TABF_BUTTONDOWN)) {
        d->currentKind = TABK_NONE;
        d->lastX = x - d->leftEdge + d->scroll;
        Notify(hwnd, rec, TABK_NONE, TABBARN_DRAGGING);
        return;
    }
    BYTE kind = d->currentKind;
    if (OffBar(d, kind, y)) {
        // Off the bar the marker disappears, which shows that a release here would remove it.
        RestoreSnapshot(hwnd, d);
        d->lastX = 0;
        Notify(hwnd, rec, kind, TABBARN_DRAGGING);
        return;
    }
    // Take the newest waiting move; a waiting release ends this move. While
    // the pointer is left of the bar or far beyond its right end, wait.
    RECT rc;
    GetClientRect(hwnd, &rc);
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            if (m.message == WM_MOUSEMOVE) {
                x = (short)LOWORD(m.lParam);
                y = (short)HIWORD(m.lParam);
            } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
                // The release was taken out of the queue, so it is posted again for TabRelease to
                // handle.
                PostMessageA(hwnd, m.message, m.wParam, m.lParam);
                return;
            }
        }
        if (x >= 0 && x <= rc.right + d->bitmapWidth) break;
        // Losing the capture ends the wait; without this test the loop could sit in WaitMessage
        // after the drag was over.
        if (GetCapture() != hwnd) return;
        WaitMessage();
    }
    // Tested again because the loop may have replaced y.
    if (OffBar(d, kind, y)) {
        RestoreSnapshot(hwnd, d);
        d->lastX = 0;
        Notify(hwnd, rec, kind, TABBARN_DRAGGING);
        return;
    }
    LONG left = DragLeft(d, kind, x);
    // The old image goes before the new one is drawn; in the reverse order it would stay on the
    // screen.
    RestoreSnapshot(hwnd, d);
    DrawDragged(hwnd, d, kind, left);
    d->lastX = left;
    Notify(hwnd, rec, kind, TABBARN_DRAGGING);
}

void TabRelease(HWND hwnd, TabRecord& rec, int x, int y)
{
    TabBarData* d = rec.get();
    if (!(d->flags & TABF_BUTTONDOWN)) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away: TabCaptureLost
    // then sees no press and does not undo the result.
    d->flags &= ~TABF_BUTTONDOWN;
    BYTE kind = d->currentKind;
    bool picked = (d->flags & TABF_PICKED) != 0;
    int slot = d->currentSlot;
    RestoreSnapshot(hwnd, d);
    LONG left = DragLeft(d, kind, x);
    BYTE event = 0;
    if (OffBar(d, kind, y)) {
        if (picked) {
            // A removed marker is reported at its place before the drag, not where the button was
            // released. Its engine value is saved first, because the entry is gone when
            // CurrentAnswer is asked. A new marker released off the bar is dropped without a
            // notification.
            d->lastUnits = PixelsToUnits(d, d->pickedPixel + Hot(d, kind));
            {
                ListLock l(d->list);
                if (l.e) d->answer.engineValue = l.e[slot].engineValue;
            }
            RemoveSlot(d, slot);
            d->currentSlot = TABSLOT_NONE;
            event = TABBARN_REMOVED;
        }
        left = 0;
    } else if (picked) {
        // These two move together with their partners and skip the overlap test.
        if (kind == TABK_LEFTINDENT || kind == TABK_START) {
            ListLock l(d->list);
            l.e[slot].left = left;
            if (kind == TABK_START && d->partnerOffset45 != TABBAR_ABSENT) l.e[TABSLOT_END].left = left + d->partnerOffset45;
            if (kind == TABK_LEFTINDENT && d->partnerOffset69 != TABBAR_ABSENT)
                l.e[TABSLOT_FIRSTLINE].left = left + d->partnerOffset69;
            event = TABBARN_MOVED;
        } else if (OverlapsPresent(d, left)) {
            UnhidePicked(d);
            left = d->pickedPixel;
            d->lastUnits = PixelsToUnits(d, left + Hot(d, kind));
            event = TABBARN_FAILED;
        } else {
            // Reordering may change the slot, so the current one is stored anew.
            d->currentSlot = (WORD)MoveMarker(d, slot, left);
            event = TABBARN_MOVED;
        }
    } else {
        // A new marker starts with engine value 0; TABBARM_UPDATECURMARKER can supply one
        // afterwards.
        int at = SetMarker(d, d->tabKind, left, 0);
        d->currentSlot = at >= 0 ? (WORD)at : (WORD)TABSLOT_NONE;
        event = at >= 0 ? TABBARN_SET : TABBARN_FAILED;
    }
    d->lastX = left;
    d->flags &= ~TABF_PICKED;
    DeleteSnapshot(d);
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, TRUE);
    // The drag state is settled by now, so the parent can query or update the current marker while
    // it handles the notification.
    if (event && !Notify(hwnd, rec, kind, event)) return;
    d = rec.get();
    // TABBARM_SCROLL changes these values against each other, so a scroll during the press is
    // reported here, after the result of the drag.
    if (d->scroll != d->scrollAtPress) {
        d->currentKind = 0;
        Notify(hwnd, rec, 0, TABBARN_SCROLLED);
    }
}

// Capture taken away during a press: the picked marker goes back.
void TabCaptureLost(HWND hwnd, TabBarData* d)
{
    // Does nothing after a normal release. Otherwise the drag is undone without telling the
    // parent, and UnhidePicked runs before the flags it depends on are cleared.
    if (!(d->flags & TABF_BUTTONDOWN)) return;
    UnhidePicked(d);
    d->flags &= ~(TABF_BUTTONDOWN | TABF_PICKED);
    DeleteSnapshot(d);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void TabSetMarkers(HWND hwnd, TabBarData* d, WPARAM reset, const BYTE* list)
{
    if (reset == 1) {
        ClearFixed(d);
        ClearTabs(d);
    }
    if (list) {
        // Byte 0 holds the count, so at most 255 markers, and the entries start at byte 2. They
        // are copied out with memcpy because they need not be aligned.
        int count = list[0];
        const TabMarker* m = (const TabMarker*)(list + 2);
        for (int i = 0; i < count; ++i) {
            TabMarker t;
            memcpy(&t, &m[i], sizeof t);
            // docPos is the hot spot in units: 2540 at 2540 units and 96 pixels per inch is pixel
            // 96, and a tab stop 9 wide gets left = 92. Boundaries apply from the moment they are
            // set, so a tab stop listed before them is not checked against them.
            LONG px = UnitsToPixels(d, t.docPos);
            SetMarker(d, t.kind, px - Hot(d, t.kind), (DWORD)t.printerPos);
        }
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void TabSetTab(HWND hwnd, TabRecord& rec, WPARAM clear, LONG x)
{
    TabBarData* d = rec.get();
    // x is the hot spot in bar pixels. With clear at 1 the old tab stops go first and stay gone
    // even if the new one is refused. The current-marker fields are filled as after a drag, and
    // the bar is repainted before the parent is told.
    LONG left = x - Hot(d, d->tabKind);
    if (clear == 1) ClearTabs(d);
    int at = SetMarker(d, d->tabKind, left, 0);
    d->currentSlot = at >= 0 ? (WORD)at : (WORD)TABSLOT_NONE;
    d->currentKind = d->tabKind;
    d->lastX = left;
    d->lastUnits = PixelsToUnits(d, x);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    Notify(hwnd, rec, d->tabKind, at >= 0 ? TABBARN_SET : TABBARN_FAILED);
}

LRESULT Answer(TabBarData* d, int slot)
{
    // The answer lives in the record, so the pointer is good until the next query overwrites it or
    // the window goes. An absent marker answers with zeros.
    d->answer.units = 0;
    d->answer.engineValue = 0;
    ListLock l(d->list);
    if (l.e && l.e[slot].left != TABBAR_ABSENT) {
        d->answer.units = (DWORD)PixelsToUnits(d, l.e[slot].left + Hot(d, l.e[slot].kind));
        d->answer.engineValue = l.e[slot].engineValue;
    }
    return (LRESULT)&d->answer;
}

LRESULT CurrentAnswer(TabBarData* d)
{
    d->answer.units = (DWORD)d->lastUnits;
    // When the current slot is not in the list, engineValue keeps what TabRelease saved for a
    // removed marker.
    if (InList(d, d->currentSlot)) {
        ListLock l(d->list);
        if (l.e) d->answer.engineValue = l.e[d->currentSlot].engineValue;
    }
    return (LRESULT)&d->answer;
}

void UpdateCurrent(TabBarData* d, const DWORD* ab)
{
    if (!ab || !InList(d, d->currentSlot)) return;
    ListLock l(d->list);
    if (!l.e) return;
    l.e[d->currentSlot].engineValue = ab[0];
    // The second value is read just for a marker with a partner, so the caller must pass two
    // DWORDs in these cases.
    if (d->currentSlot == TABSLOT_START) l.e[TABSLOT_END].engineValue = ab[1];
    if (d->currentSlot == TABSLOT_LEFTINDENT) l.e[TABSLOT_FIRSTLINE].engineValue = ab[1];
}

LRESULT TabCreate(HWND hwnd)
{
    // Counted before any step that can fail, because TabDestroy counts down even when it finds no
    // record.
    LoadBitmaps();
    if (!TabRecord::Create(hwnd, sizeof(TabBarData))) return -1;
    TabRecord d(hwnd);
    if (!d) return -1;
    d->list = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(TabBarEntry) * TABSLOT_FIXED);
    if (!d->list) return -1;
    ClearFixed(d.get());
    BITMAP bm = {};
    // The first bitmap's size is used for hot spots, hit areas and overlaps of all kinds, so the
    // marker bitmaps need to be the same size.
    if (gBitmaps[0]) GetObjectA(gBitmaps[0], sizeof bm, &bm);
    d->bitmapWidth = bm.bmWidth;
    d->bitmapHeight = bm.bmHeight;
    d->unitsPerInch = 2540;
    d->currentSlot = TABSLOT_NONE;
    d->partnerOffset45 = d->partnerOffset69 = TABBAR_ABSENT;
    HDC dc = GetDC(hwnd);
    d->resolution = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(hwnd, dc);
    return 0;
}

void TabDestroy(HWND hwnd)
{
    {
        // The snapshot and the list are freed while the record can still be reached, and d goes
        // out of scope before the record is destroyed.
        TabRecord d(hwnd);
        if (d) {
            DeleteSnapshot(d.get());
            if (d->list) LocalFree(d->list);
            d->list = nullptr;
        }
    }
    TabRecord::Destroy(hwnd);
    FreeBitmaps();
}

} // namespace

void TabBarDrawFrame(HDC dc, const RECT& r)
{
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, black);
    // LineTo omits its end point, so the bottom left pixel stays black while the bottom right one
    // is white.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, white);
    MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(black);
    DeleteObject(white);
}

#ifdef KV_TEST_BUILD
void TabBarTestFailGrow(BOOL fail) { gFailGrow = fail; }
#endif

extern "C" LRESULT CALLBACK TabWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        return TabCreate(hwnd);
    case WM_DESTROY:
        TabDestroy(hwnd);
        return 0;
    case TABBARM_NOP:
        return 0;
    default:
        break;
    }
    TabRecord d(hwnd);
    if (!d) {
        // Without a record the bar's own messages answer 0 instead of going to the default
        // handler.
        if (msg >= TABBARM_CLEARMARKER6 && msg <= TABBARM_NOP) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // The casts keep the sign: under capture the pointer can be left of or above the window.
    int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    switch (msg) {
    case WM_PAINT:
        TabPaint(hwnd, d.get());
        return 0;
    case WM_MOUSEMOVE:
        TabMove(hwnd, d, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        TabPress(hwnd, d, x, y, false);
        return 0;
    case WM_RBUTTONDOWN:
        TabPress(hwnd, d, x, y, true);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        TabRelease(hwnd, d, x, y);
        return 0;
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != hwnd) TabCaptureLost(hwnd, d.get());
        return 0;
    case TABBARM_CLEARMARKER6:
    case TABBARM_CLEARMARKER6B:
        // The first-line indent is cleared together with the left indent.
        RemoveSlot(d.get(), TABSLOT_LEFTINDENT);
        SetFirstLine(d.get(), TABBAR_ABSENT, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TABBARM_CLEARMARKER7:
        RemoveSlot(d.get(), TABSLOT_RIGHTINDENT);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TABBARM_GETMARKER0:
        return Answer(d.get(), TABSLOT_LEFTINDENT);
    case TABBARM_GETMARKER1:
        return Answer(d.get(), TABSLOT_RIGHTINDENT);
    case TABBARM_GETMARKER4:
        return Answer(d.get(), TABSLOT_FIRSTLINE);
    case TABBARM_GETCURMARKER:
        return CurrentAnswer(d.get());
    case TABBARM_SETMARKER6:
    case TABBARM_SETMARKER6B:
        // lParam is the hot spot in bar pixels; the list stores the left edge.
        SetMarker(d.get(), TABK_LEFTINDENT, (LONG)lParam - Hot(d.get(), TABK_LEFTINDENT), 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TABBARM_SETMARKER7:
        SetMarker(d.get(), TABK_RIGHTINDENT, (LONG)lParam - Hot(d.get(), TABK_RIGHTINDENT), 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TABBARM_SETTAB:
        TabSetTab(hwnd, d, wParam, (LONG)lParam);
        return 0;
    case TABBARM_SETMARKERS:
        TabSetMarkers(hwnd, d.get(), wParam, (const BYTE*)lParam);
        return 0;
    case TABBARM_SETLEFTEDGE:
        d->leftEdge = (int)lParam;
        if (wParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
        return 0;
    case TABBARM_UPDATECURMARKER:
        UpdateCurrent(d.get(), (const DWORD*)lParam);
        return 0;
    case TABBARM_SCROLL:
        // A positive wParam moves the picture right and lowers scroll: from 100, a value of -30
        // gives 130. Saving the old value lets TabRelease notice a scroll that happened during a
        // press.
        d->scrollAtPress = d->scroll;
        d->scroll -= (int)wParam;
        ScrollWindow(hwnd, (int)wParam, 0, nullptr, nullptr);
        UpdateWindow(hwnd);
        return 0;
    case TABBARM_GETORIGIN:
        return d->scroll;
    case TABBARM_SETUNIT:
        // Zero and values that do not fit a WORD are ignored. Markers are kept in pixels and need
        // no conversion, but the default distance is in units and is rescaled: 1270 at 2540
        // becomes 500 at 1000.
        if (wParam && wParam <= 0xFFFF) {
            if (d->defaultTab && d->unitsPerInch)
                d->defaultTab = (WORD)(((unsigned long long)wParam * d->defaultTab * 10 + 5) / ((unsigned long long)d->unitsPerInch * 10));
            d->unitsPerInch = (WORD)wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case TABBARM_GETCURPOS:
        // lastX is a left edge while a marker is current, so the hot spot is added; for TABK_NONE
        // it is already the pointer position.
        return d->lastX + (d->currentKind == TABK_NONE ? 0 : Hot(d.get(), d->currentKind));
    case TABBARM_GETTABTYPE:
        return d->currentKind;
    case TABBARM_SETTABTYPE:
        // The range test stops a larger value from passing as a valid kind once cut to a byte.
        if (IsTabStop((BYTE)wParam) && wParam <= 0xFF) d->tabKind = d->currentKind = (BYTE)wParam;
        return 0;
    case TABBARM_GETDEFTAB:
        return d->defaultTab;
    case TABBARM_SETDEFTAB:
        d->defaultTab = (WORD)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
