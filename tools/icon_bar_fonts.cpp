// The font lists of the icon bar and the font dialog: faces from the
// printer's fonts and the screen's raster fonts, sizes of one face, and the
// size texts in quarter points.
#include "tools/icon_bar.h"
#include "tools/dialog_common.h"
#include <cstdio>
#include <cstring>

const int kStandardSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

namespace {

constexpr WORD kGrowBy = 32;

// Script suffixes of face names and their character sets.
struct ScriptSuffix {
    const char* text;
    BYTE charSet;
};
constexpr ScriptSuffix kSuffixes[] = {
    {" CE", EASTEUROPE_CHARSET}, {" CYR", RUSSIAN_CHARSET}, {" Greek", GREEK_CHARSET}, {" TUR", TURKISH_CHARSET}};

// Makes room for one more entry of `entrySize` bytes in a list grown by 32.
bool GrowList(HGLOBAL* list, WORD count, SIZE_T entrySize)
{
    if (count == 0xFFFF) return false;
    if (count % kGrowBy) return *list != nullptr;
    SIZE_T bytes = (SIZE_T)(count + kGrowBy) * entrySize;
    HGLOBAL h = *list ? GlobalReAlloc(*list, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                      : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h) return false;
    *list = h;
    return true;
}

// Where the name stands in the sorted face entries, or where it would be
// put; *found tells which.
int FacePlace(const FaceListEntry* e, int count, const char* name, bool* found)
{
    int lo = 0, hi = count;
    *found = false;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = lstrcmpA(e[mid].name, name);
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int AddFace(FontListData* fl, const char* name, WORD type)
{
    // The screen pass takes raster fonts only.
    if (fl->screen && !(type & RASTER_FONTTYPE)) return 1;
    FaceListEntry* e = fl->faces ? (FaceListEntry*)GlobalLock(fl->faces) : nullptr;
    if (fl->faceCount && !e) return 0;
    bool found = false;
    int lo = FacePlace(e, fl->faceCount, name, &found);
    if (found) {
        e[lo].type |= type;
        GlobalUnlock(fl->faces);
        return 1;
    }
    if (e) GlobalUnlock(fl->faces);
    if (!GrowList(&fl->faces, fl->faceCount, sizeof(FaceListEntry))) return 0;
    e = (FaceListEntry*)GlobalLock(fl->faces);
    if (!e) return 0;
    memmove(e + lo + 1, e + lo, (fl->faceCount - lo) * sizeof(FaceListEntry));
    FaceListEntry& n = e[lo];
    memset(&n, 0, sizeof n);
    n.type = type;
    n.screen = fl->screen ? 1 : 0;
    lstrcpynA(n.name, name, sizeof n.name);
    ++fl->faceCount;
    GlobalUnlock(fl->faces);
    return 1;
}

int AddSize(FontListData* fl, const LOGFONTA* lf, WORD type, WORD size)
{
    SizeListEntry* e = fl->sizes ? (SizeListEntry*)GlobalLock(fl->sizes) : nullptr;
    int at = 0;
    for (; at < fl->sizeCount; ++at) {
        if (e[at].lf.lfHeight == lf->lfHeight) {
            GlobalUnlock(fl->sizes);
            return 1;
        }
        if (e[at].lf.lfHeight > lf->lfHeight) break;
    }
    if (e) GlobalUnlock(fl->sizes);
    if (!GrowList(&fl->sizes, fl->sizeCount, sizeof(SizeListEntry))) return 0;
    e = (SizeListEntry*)GlobalLock(fl->sizes);
    if (!e) return 0;
    memmove(e + at + 1, e + at, (fl->sizeCount - at) * sizeof(SizeListEntry));
    SizeListEntry& n = e[at];
    n.type = type;
    n.size = size;
    n.lf = *lf;
    n.lf.lfWidth = 0;
    for (const ScriptSuffix& s : kSuffixes) {
        if (lf->lfCharSet != s.charSet) continue;
        // The base name is cut so that the suffix still fits the face name.
        size_t room = LF_FACESIZE - 1 - strlen(s.text);
        n.lf.lfFaceName[room < strlen(n.lf.lfFaceName) ? room : strlen(n.lf.lfFaceName)] = 0;
        strcat(n.lf.lfFaceName, s.text);
        break;
    }
    ++fl->sizeCount;
    GlobalUnlock(fl->sizes);
    return 1;
}

struct ListLock {
    explicit ListLock(HLOCAL h) : handle(h), fl(h ? (FontListData*)LocalLock(h) : nullptr) {}
    ~ListLock()
    {
        if (fl) LocalUnlock(handle);
    }
    HLOCAL handle;
    FontListData* fl;
};

} // namespace

extern "C" int CALLBACK EnumFuncFonts(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data)
{
    ListLock l((HLOCAL)data);
    if (!l.fl || !lf) return 0;
    return AddFace(l.fl, lf->lfFaceName, (WORD)type);
}

extern "C" int CALLBACK EnumFuncSizes(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data)
{
    ListLock l((HLOCAL)data);
    if (!l.fl || !lf || !tm) return 0;
    int height, res;
    if (l.fl->screen) {
        height = tm->tmHeight - tm->tmInternalLeading;
        res = l.fl->screenRes;
    } else {
        height = lf->lfHeight;
        res = l.fl->printerRes;
    }
    return AddSize(l.fl, lf, (WORD)type, QuarterPointsFromHeight(height, res));
}

void FontListFree(FontListData* fl)
{
    if (!fl) return;
    if (fl->faces) GlobalFree(fl->faces);
    if (fl->sizes) GlobalFree(fl->sizes);
    fl->faces = fl->sizes = nullptr;
    fl->faceCount = fl->sizeCount = 0;
}

int FontListFillFaces(HLOCAL list, HDC printerIC)
{
    ListLock l(list);
    if (!l.fl) return 0;
    FontListFree(l.fl);
    l.fl->current = -1;
    HDC screen = GetDC(nullptr);
    l.fl->screenRes = (WORD)GetDeviceCaps(screen, LOGPIXELSY);
    l.fl->printerRes = printerIC ? (WORD)GetDeviceCaps(printerIC, LOGPIXELSY) : l.fl->screenRes;
    if (!l.fl->printerRes) l.fl->printerRes = l.fl->screenRes;
    l.fl->textCaps = printerIC ? (DWORD)GetDeviceCaps(printerIC, TEXTCAPS) : 0;
    int ok = 1;
    if (printerIC) {
        l.fl->screen = 0;
        ok = EnumFontsA(printerIC, nullptr, (FONTENUMPROCA)EnumFuncFonts, (LPARAM)list) != 0;
    }
    l.fl->screen = 1;
    // EnumFontsA answers the callback's last result; an empty screen pass is no failure.
    EnumFontsA(screen, nullptr, (FONTENUMPROCA)EnumFuncFonts, (LPARAM)list);
    ReleaseDC(nullptr, screen);
    l.fl->screen = 0;
    return ok;
}

int FontListFillSizes(HLOCAL list, const char* face, BOOL screen, HDC printerIC)
{
    ListLock l(list);
    if (!l.fl) return 0;
    if (l.fl->sizes) GlobalFree(l.fl->sizes);
    l.fl->sizes = nullptr;
    l.fl->sizeCount = 0;
    LOGFONTA lf = {};
    lstrcpynA(lf.lfFaceName, face ? face : "", LF_FACESIZE);
    // Without a script suffix the face's western fonts are listed, so that a
    // size entry never carries another script's suffix by chance.
    lf.lfCharSet = ANSI_CHARSET;
    size_t len = strlen(lf.lfFaceName);
    for (const ScriptSuffix& s : kSuffixes) {
        size_t sl = strlen(s.text);
        if (len > sl && strcmp(lf.lfFaceName + len - sl, s.text) == 0) {
            lf.lfFaceName[len - sl] = 0;
            lf.lfCharSet = s.charSet;
            break;
        }
    }
    bool onScreen = screen || !printerIC;
    HDC dc = onScreen ? GetDC(nullptr) : printerIC;
    l.fl->screen = onScreen ? 1 : 0;
    EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)EnumFuncSizes, (LPARAM)list, 0);
    if (l.fl->sizeCount == 0 && lf.lfCharSet == ANSI_CHARSET) {
        // A face without western fonts (a symbol face): any script.
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)EnumFuncSizes, (LPARAM)list, 0);
    }
    if (onScreen) ReleaseDC(nullptr, dc);
    l.fl->screen = screen ? 1 : 0;
    return 1;
}

int FontListFindFace(const FontListData* fl, const char* name)
{
    if (!fl || !fl->faces || !name) return -1;
    const FaceListEntry* e = (const FaceListEntry*)GlobalLock(fl->faces);
    if (!e) return -1;
    bool found = false;
    int at = FacePlace(e, fl->faceCount, name, &found);
    GlobalUnlock(fl->faces);
    return found ? at : -1;
}

int FontListFindSize(const FontListData* fl, WORD quarterPoints)
{
    if (!fl || !fl->sizes) return -1;
    const SizeListEntry* e = (const SizeListEntry*)GlobalLock(fl->sizes);
    if (!e) return -1;
    int found = -1;
    for (int i = 0; i < fl->sizeCount && found < 0; ++i)
        if (e[i].size == quarterPoints) found = i;
    GlobalUnlock(fl->sizes);
    return found;
}

bool FontListOwnSizes(const FontListData* fl)
{
    if (!fl || (fl->textCaps & TC_SA_CONTIN) || fl->sizeCount == 0 || !fl->sizes) return false;
    const SizeListEntry* e = (const SizeListEntry*)GlobalLock(fl->sizes);
    if (!e) return false;
    bool raster = (e[0].type & RASTER_FONTTYPE) != 0;
    GlobalUnlock(fl->sizes);
    return raster;
}

// The size texts are the editor dialogs' own, read and written with the
// separator the caller gives; the bar's sizes are 16-bit.
WORD QuarterPointsFromHundredths(long hundredths)
{
    if (hundredths < 0) hundredths = -hundredths;
    int32_t q = HundredthsToQuarterPoints((int32_t)hundredths);
    return (WORD)(q > 0xFFFF ? 0xFFFF : q);
}

WORD QuarterPointsFromHeight(int height, int resolution)
{
    if (resolution <= 0) return 0;
    long h = height < 0 ? -(long)height : height;
    return QuarterPointsFromHundredths(h * 7200 / resolution);
}

WORD ReadSizeText(const char* text, char decimal)
{
    int32_t q = ParseQuarterPointsWith(text, decimal);
    return (WORD)(q > 0xFFFF ? 0xFFFF : q);
}

bool SizeAccepted(WORD quarterPoints) { return quarterPoints != 0 && (quarterPoints & ~3) < 512; }

void WriteSizeText(WORD quarterPoints, char decimal, char* out, size_t outSize)
{
    if (!out || !outSize) return;
    FormatQuarterPointsWith(quarterPoints, decimal, out, outSize > 0x7FFFFFFF ? 0x7FFFFFFF : (int)outSize);
}

char ProfileDecimal()
{
    char buf[4] = {};
    GetProfileStringA("intl", "sDecimal", ".", buf, sizeof buf);
    return buf[0] ? buf[0] : '.';
}

int ConvertHeight(int height, int fromRes, int toRes)
{
    if (fromRes <= 0) return height;
    return (int)(((long long)height * toRes * 10 / fromRes + 5) / 10);
}
