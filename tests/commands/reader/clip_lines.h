// What each clipboard format the editor offers holds, as one line of text
// per format: shared by the clipboard tests and their second program, so that
// both describe the clipboard the same way.  With the clipboard open.
// A line: the format's name, 1 or 0 for offered, then what it holds (size
// and hash of a block, the text itself, a picture's size and pixel hash).
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace cliplines {

// The text the second program leaves on the clipboard.
constexpr char kClipReaderText[] = "De otro programa\r\nsegunda l\xEDnea\tcon tab";


inline uint32_t Hash(const void* data, size_t size) {
    const unsigned char* p = (const unsigned char*)data;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

inline std::string BlockLine(HGLOBAL block) {
    char line[64];
    size_t size = block ? GlobalSize(block) : 0;
    const void* p = block ? GlobalLock(block) : nullptr;
    snprintf(line, sizeof line, "%lu %08x", (unsigned long)size, p ? Hash(p, size) : 0u);
    if (p) GlobalUnlock(block);
    return line;
}

inline std::string TextLine(HGLOBAL block) {
    size_t size = block ? GlobalSize(block) : 0;
    const char* p = block ? (const char*)GlobalLock(block) : nullptr;
    std::string text = p ? std::string(p, strnlen(p, size)) : std::string();
    if (p) GlobalUnlock(block);
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

inline std::string BitmapLine(HBITMAP bitmap) {
    BITMAP bm = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return "none";
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px((size_t)bm.bmWidth * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (uint32_t& v : px) v &= 0xFFFFFF;
    char line[64];
    snprintf(line, sizeof line, "%ldx%ld %08x", (long)bm.bmWidth, (long)bm.bmHeight,
             Hash(px.data(), px.size() * 4));
    return line;
}

inline std::string MetafileLine(HGLOBAL block) {
    const METAFILEPICT* mfp = block ? (const METAFILEPICT*)GlobalLock(block) : nullptr;
    if (!mfp) return "none";
    UINT size = mfp->hMF ? GetMetaFileBitsEx(mfp->hMF, 0, nullptr) : 0;
    std::vector<unsigned char> bits(size);
    if (size) GetMetaFileBitsEx(mfp->hMF, size, bits.data());
    char line[80];
    snprintf(line, sizeof line, "%ld %ld %ld %u %08x", (long)mfp->mm, (long)mfp->xExt, (long)mfp->yExt, size,
             Hash(bits.data(), bits.size()));
    GlobalUnlock(block);
    return line;
}


inline std::vector<std::string> ClipboardLines() {
    UINT native = RegisterClipboardFormatA("Lexaro");
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    auto offered = [](UINT f) { return IsClipboardFormatAvailable(f) != 0; };
    auto line = [](const char* name, bool on, const std::string& what) {
        return std::string(name) + (on ? " 1" : " 0") + (on && !what.empty() ? " " + what : std::string());
    };
    std::vector<std::string> out;
    out.push_back(line("Lexaro", offered(native), offered(native) ? BlockLine((HGLOBAL)GetClipboardData(native)) : ""));
    // The owner paints this one: only whether it is offered.
    out.push_back(line("OwnerDisplay", offered(CF_OWNERDISPLAY), ""));
    out.push_back(line("Text", offered(CF_TEXT), offered(CF_TEXT) ? TextLine((HGLOBAL)GetClipboardData(CF_TEXT)) : ""));
    out.push_back(line("RichTextFormat", offered(rtf), offered(rtf) ? BlockLine((HGLOBAL)GetClipboardData(rtf)) : ""));
    out.push_back(line("MetafilePict", offered(CF_METAFILEPICT),
                       offered(CF_METAFILEPICT) ? MetafileLine((HGLOBAL)GetClipboardData(CF_METAFILEPICT)) : ""));
    out.push_back(line("Dib", offered(CF_DIB), offered(CF_DIB) ? BlockLine((HGLOBAL)GetClipboardData(CF_DIB)) : ""));
    out.push_back(line("Bitmap", offered(CF_BITMAP),
                       offered(CF_BITMAP) ? BitmapLine((HBITMAP)GetClipboardData(CF_BITMAP)) : ""));
    return out;
}

}  // namespace cliplines
