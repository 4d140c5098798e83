// Conversions between document units, printer pixels, screen pixels and font
// sizes. Every place that converts uses these helpers, so a value comes out the
// same whichever routine computes it.
//
// The formulas are integer formulas: each "+ 5" sits over a divisor that was
// scaled by ten, so in effect the results truncate toward zero; they are
// computed exactly as written (with 64-bit intermediates, so products of
// 16-bit values and scales never wrap) and the callers' edge values rely on it.
//
// No helper divides by zero: a scale of 0 or less is taken as 1000 (the
// screen's own scale), a resolution of 0 or less as the screen's, and a unit
// count of 0 as the default 2540 units per inch. Settings that would make one
// of these 0 are refused where they are set; the guards here only keep a
// damaged description from crashing.
#pragma once
#include <windows.h>
#include <cstdint>

namespace kvconv {

// The screen's own scale: 1000 screen pixels are 1000 screen pixels.
constexpr int32_t kScreenScale = 1000;
// The default number of document units per inch.
constexpr int32_t kDefaultUnitsPerInch = 2540;

// Pixels per inch of the screen (vertical when `vertical`), read once.
inline int32_t ScreenLogPixels(bool vertical) {
    static int32_t cached[2] = {0, 0};
    int32_t& slot = cached[vertical ? 1 : 0];
    if (slot <= 0) {
        HDC dc = GetDC(nullptr);
        int v = dc ? GetDeviceCaps(dc, vertical ? LOGPIXELSY : LOGPIXELSX) : 0;
        if (dc) ReleaseDC(nullptr, dc);
        slot = v > 0 ? v : 96;
    }
    return slot;
}

inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }
inline int32_t SafeScale(int32_t s) { return s > 0 ? s : kScreenScale; }
inline int32_t SafeDpi(int32_t d, bool vertical) { return d > 0 ? d : ScreenLogPixels(vertical); }
inline int32_t SafeUnits(int32_t n) { return n > 0 ? n : kDefaultUnitsPerInch; }
inline int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

// The scale of a printer description: printer pixels per 1000 screen pixels,
// printer dpi × 1000 ÷ screen dpi.
inline int32_t ScaleFromDpi(int32_t printerDpi, int32_t screenDpi) {
    if (printerDpi <= 0 || screenDpi <= 0) return kScreenScale;
    int32_t s = (int32_t)((int64_t)printerDpi * 1000 / screenDpi);
    return s > 0 ? s : kScreenScale;
}

// A printer length p to screen pixels: sign(p) × ((|p| × 10000 + 5) ÷ (S × 10)).
inline int32_t PrinterToScreen(int32_t p, int32_t scale) {
    int64_t s = SafeScale(scale);
    int64_t m = (Abs64(p) * 10000 + 5) / (s * 10);
    return Clamp32(p < 0 ? -m : m);
}

// A screen length w to printer pixels: w × S ÷ 1000.
inline int32_t ScreenToPrinter(int32_t w, int32_t scale) {
    int64_t s = SafeScale(scale);
    return Clamp32((int64_t)w * s / 1000);
}

// A screen length to printer pixels in the page-format form:
// (s × S × 10 + 5) ÷ 10000, sign kept, applied to the magnitude.
inline int32_t ScreenToPrinterPage(int32_t w, int32_t scale) {
    int64_t s = SafeScale(scale);
    int64_t m = (Abs64(w) * s * 10 + 5) / 10000;
    return Clamp32(w < 0 ? -m : m);
}

// Document units (1/N inch) to printer pixels at d pixels per inch:
// sign(v) × ((|v| × d × 10 + 5) ÷ (N × 10)).
inline int32_t UnitsToPixels(int32_t v, int32_t dpi, int32_t unitsPerInch, bool vertical = false) {
    int64_t d = SafeDpi(dpi, vertical);
    int64_t n = SafeUnits(unitsPerInch);
    int64_t m = (Abs64(v) * d * 10 + 5) / (n * 10);
    return Clamp32(v < 0 ? -m : m);
}

// Printer pixels back to document units: sign(p) × ((|p| × N × 10 + 5) ÷ (d × 10)).
inline int32_t PixelsToUnits(int32_t p, int32_t dpi, int32_t unitsPerInch, bool vertical = false) {
    int64_t d = SafeDpi(dpi, vertical);
    int64_t n = SafeUnits(unitsPerInch);
    int64_t m = (Abs64(p) * n * 10 + 5) / (d * 10);
    return Clamp32(p < 0 ? -m : m);
}

// A value of unit N1 to unit N2: sign(v) × ((|v| × N2 × 10 + 5) ÷ (N1 × 10)).
inline int32_t ConvertUnits(int32_t v, int32_t fromUnits, int32_t toUnits) {
    int64_t n1 = SafeUnits(fromUnits);
    int64_t n2 = SafeUnits(toUnits);
    int64_t m = (Abs64(v) * n2 * 10 + 5) / (n1 * 10);
    return Clamp32(v < 0 ? -m : m);
}

// The pixel height h of a font size s in quarter points on a device of d
// vertical pixels per inch: ((d × |s| × 10) ÷ 4 + 5) ÷ 72 ÷ 10.
inline int32_t SizeToPixelHeight(int32_t dpi, int32_t size) {
    int64_t d = SafeDpi(dpi, true);
    int64_t h = ((d * Abs64(size) * 10) / 4 + 5) / 72 / 10;
    return Clamp32(h);
}

// The LOGFONT height of a size: −h.
inline int32_t SizeToLogFontHeight(int32_t dpi, int32_t size) {
    return -SizeToPixelHeight(dpi, size);
}

// A device height to a size in quarter points: t = |height| × 7200 ÷ dpi
// (hundredths of a point); (t ÷ 100) × 4, plus 4 when t mod 100 is 38 or more.
inline int32_t PixelHeightToSize(int32_t height, int32_t dpi) {
    int64_t d = SafeDpi(dpi, true);
    int64_t t = Abs64(height) * 7200 / d;
    int64_t r = (t / 100) * 4;
    if (t % 100 >= 38) r += 4;
    return Clamp32(r);
}

// A pixel height on one device to the other (the font builder's rescaling):
// −((|h| × toDpi × 10 + 5) ÷ fromDpi ÷ 10), always negative or 0.
inline int32_t RescaleHeight(int32_t height, int32_t fromDpi, int32_t toDpi) {
    int64_t from = SafeDpi(fromDpi, true);
    int64_t to = SafeDpi(toDpi, true);
    int64_t m = (Abs64(height) * to * 10 + 5) / from / 10;
    return Clamp32(-m);
}

}  // namespace kvconv
