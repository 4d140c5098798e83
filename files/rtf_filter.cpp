// The RTF filter window: its instance, its messages and its notifications.
#include "files/rtf_filter.h"
#include "editor/notify.h"
#include <winternl.h>
#include <cstring>

namespace {

// Everything the instance holds besides itself: open file, buffers, output.
void ReleaseInstance(RtfInstance* inst)
{
    RtfStreamClose(&inst->stream);
    if (inst->outMode == RTF_OUT_MEMORY && inst->buffer) {
        GlobalFree(inst->buffer);
        inst->buffer = nullptr;
    }
    FreeReaderBuffers(inst);
    inst->outMode = RTF_OUT_NONE;
}

// Every import starts from zero state (a window serves one import).
void ResetForImport(RtfInstance* inst)
{
    RtfInstance keep = *inst;
    memset(inst, 0, sizeof *inst);
    inst->param = keep.param;
    inst->busy = keep.busy;
    inst->hwnd = keep.hwnd;
    inst->self = keep.self;
    inst->stream.file = HFILE_ERROR;
}

LRESULT ImportFile(HWND hwnd, RtfInstance* inst, LPCSTR name)
{
    RtfCacheKeywordLengths();
    ResetForImport(inst);
    inst->outMode = -1;   // importing: no export may start meanwhile
    int r = RtfReadFile(hwnd, name, inst);
    inst->outMode = RTF_OUT_NONE;
    if (inst->stop) return 0;
    if (r == 0) return RtfNotifyParent(hwnd, RTFN_OPENFAILED, inst, 0);
    if (r == 1) return RtfNotifyParent(hwnd, RTFN_NOTRTF, inst, 0);
    return 0;
}

LRESULT ImportMemory(HWND hwnd, RtfInstance* inst, const char* text)
{
    RtfCacheKeywordLengths();
    ResetForImport(inst);
    inst->outMode = -1;
    RtfReadMemory(hwnd, text, inst);
    inst->outMode = RTF_OUT_NONE;
    return 0;
}

// A writer message: the text of its construct to the sink of wParam.
LRESULT WriterMessage(HWND hwnd, RtfInstance* inst, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool memory = LOWORD(wParam) == RTF_SINK_MEMORY;
    const int32_t wanted = memory ? RTF_OUT_MEMORY : RTF_OUT_FILE;
    const unsigned n = LOWORD(lParam);
    char num[16];
    auto text = [&](const char* s) { return RtfWriteString(inst, memory, s); };
    // File output puts CR LF in front of some constructs.
    auto line = [&]() { return memory ? 1 : RtfWriteString(inst, false, "\r\n"); };
    auto lineThen = [&](const char* s) {
        int a = line();
        int b = text(s);
        return a & b;
    };
    auto wordN = [&](const char* word, unsigned v) {
        int a = text(word);
        return text(RtfIntToText(num, (int32_t)v)) & a;
    };
    auto run = [&](const RtfCharRun* r, int braces) {
        return memory ? RtfMemWriteTextRun(inst, r, braces) : RtfWriteTextRun(inst, r, braces);
    };
    auto infoText = [&](const char* open) {
        int a = text(open);
        auto* t = (const RtfTextRecord*)lParam;
        int b = memory ? RtfMemWriteEscapedText(inst, t) : RtfWriteEscapedText(inst, t);
        return text("}") & a & b;
    };
    auto date = [&](const char* open) {
        int a = text(open);
        auto* d = (const RtfDateRecord*)lParam;
        int b = memory ? RtfMemWriteDateTime(inst, d) : RtfWriteDateTime(inst, d);
        return text("}") & a & b;
    };
    auto headFoot = [&](const char* open) {
        int a = text(open);
        int b = run((const RtfCharRun*)lParam, 1);
        return text("}") & a & b;
    };

    if (msg == RTFM_BEGINWRITE) {
        if (inst->outMode != RTF_OUT_NONE) return 0;
        inst->writerColor = 0;
        if (memory) return RtfMemWriteHeader(inst);
        if (RtfWriteHeader(inst, (LPCSTR)lParam)) return 1;
        if (inst->outMode == RTF_OUT_FILE) RtfStreamClose(&inst->stream);
        inst->outMode = RTF_OUT_NONE;
        RtfNotifyParent(hwnd, RTFN_WRITEFAILED, inst, 0);
        return 0;
    }
    if (inst->outMode != wanted) {
        // No export of this kind is open: nothing can be written.
        if (!memory) RtfNotifyParent(hwnd, RTFN_WRITEFAILED, inst, 0);
        return 0;
    }
    if (msg == RTFM_ENDWRITE) {
        if (memory) {
            int ok = text("}");
            if (ok) {
                // The terminating NUL, inside the room kept for it.
                auto* p = (char*)GlobalLock(inst->buffer);
                if (p) {
                    p[inst->outIndex + 1] = 0;
                    GlobalUnlock(inst->buffer);
                } else {
                    ok = 0;
                }
            }
            HGLOBAL block = inst->buffer;
            inst->buffer = nullptr;
            inst->outMode = RTF_OUT_NONE;
            if (!ok || inst->outFailed) {
                // The text could not be held whole: no half document is handed on.
                GlobalFree(block);
                RtfNotifyParent(hwnd, RTFN_WRITEFAILED, inst, 0);
                return 0;
            }
            RtfNotifyParent(hwnd, RTFN_BUFFERREADY, inst, (uint32_t)(uintptr_t)block);
            return 1;
        }
        if (!RtfWriteTrailer(inst)) {
            RtfNotifyParent(hwnd, RTFN_WRITEFAILED, inst, 0);
            return 0;
        }
        return 1;
    }

    int ok = 1;
    switch (msg) {
    case RTFM_FONTENTRY:
        ok = memory ? RtfMemWriteFontEntry(inst, (const RtfFontRecord*)lParam)
                    : RtfWriteFontEntry(inst, (const RtfFontRecord*)lParam);
        break;
    case RTFM_FONTTABLE: ok = lineThen("{\\fonttbl"); break;
    case RTFM_STYLESHEET: ok = lineThen("{\\stylesheet"); break;
    case RTFM_INFO: ok = lineThen("{\\info"); break;
    case RTFM_FONTTABLEEND:
    case RTFM_STYLESHEETEND:
    case RTFM_INFOEND:
    case RTFM_HEADEREND:
    case RTFM_FOOTEREND:
    case RTFM_CLOSEGROUP:
    case RTFM_FIELDEND:
        ok = text("}");
        break;
    case RTFM_BITMAPPICT:
    case RTFM_METAFILEPICT: {
        int a = text("{\\pict");
        auto* p = (const RtfPictureRecord*)lParam;
        int b = msg == RTFM_BITMAPPICT ? (memory ? RtfMemWriteBitmapPict(inst, p) : RtfWriteBitmapPict(inst, p))
                                       : (memory ? RtfMemWriteMetafilePict(inst, p) : RtfWriteMetafilePict(inst, p));
        ok = text("}") & a & b;
        break;
    }
    case RTFM_HEADER: ok = text("{\\header"); break;
    case RTFM_FOOTER: ok = text("{\\footer"); break;
    case RTFM_HEADERL: ok = headFoot("{\\headerl"); break;
    case RTFM_HEADERR: ok = headFoot("{\\headerr"); break;
    case RTFM_HEADERF: ok = headFoot("{\\headerf"); break;
    case RTFM_FOOTERL: ok = headFoot("{\\footerl"); break;
    case RTFM_FOOTERR: ok = headFoot("{\\footerr"); break;
    case RTFM_FOOTERF: ok = headFoot("{\\footerf"); break;
    case RTFM_VERN:
    case RTFM_VERSION: {
        int a = text(msg == RTFM_VERN ? "{\\vern" : "{\\version");
        int b = text(RtfIntToText(num, (int32_t)lParam));
        ok = text("}") & a & b;
        break;
    }
    case RTFM_TITLE: ok = infoText("{\\title "); break;
    case RTFM_SUBJECT: ok = infoText("{\\subject "); break;
    case RTFM_OPERATOR: ok = infoText("{\\operator "); break;
    case RTFM_AUTHOR: ok = infoText("{\\author "); break;
    case RTFM_KEYWORDS: ok = infoText("{\\keywords "); break;
    case RTFM_DOCCOMM: ok = infoText("{\\doccomm "); break;
    case RTFM_CREATIM: ok = date("{\\creatim"); break;
    case RTFM_REVTIM: ok = date("{\\revtim"); break;
    case RTFM_PRINTIM: ok = date("{\\printim"); break;
    case RTFM_PAPERW: ok = wordN("\\paperw", n); break;
    case RTFM_PAPERH: ok = wordN("\\paperh", n); break;
    case RTFM_MARGL: ok = wordN("\\margl", n); break;
    case RTFM_MARGR: ok = wordN("\\margr", memory && n > 32767 ? 0 : n); break;
    case RTFM_MARGT: ok = wordN("\\margt", n); break;
    case RTFM_MARGB: ok = wordN("\\margb", n); break;
    case RTFM_PGNSTART: ok = wordN("\\pgnstart", n); break;
    case RTFM_LANDSCAPE: ok = text(n == 0x66 ? "\\landscape0" : "\\landscape"); break;
    case RTFM_FOOTERY: ok = wordN("\\footery", n); break;
    case RTFM_HEADERY: ok = wordN("\\headery", n); break;
    case RTFM_DEFTAB: ok = wordN("\\deftab", n); break;
    case RTFM_PARD: ok = text("\\pard"); break;
    case RTFM_STYLE: ok = wordN("\\s", n); break;
    case RTFM_QL: ok = text("\\ql"); break;
    case RTFM_QR: ok = text("\\qr"); break;
    case RTFM_QC: ok = text("\\qc"); break;
    case RTFM_QJ: ok = text("\\qj"); break;
    case RTFM_LI: ok = wordN("\\li", n); break;
    case RTFM_RI: ok = wordN("\\ri", n); break;
    case RTFM_SL: ok = wordN("\\sl", n); break;
    case RTFM_TQR: ok = text("\\tqr"); break;
    case RTFM_TQC: ok = text("\\tqc"); break;
    case RTFM_TQDEC: ok = text("\\tqdec"); break;
    case RTFM_TX: ok = wordN("\\tx", n); break;
    case RTFM_TEXTRUN: ok = run((const RtfCharRun*)lParam, 1); break;
    case RTFM_COLORTABLE:
        ok = lineThen("{\\colortbl");
        inst->writerColor = 0;
        break;
    case RTFM_COLORENTRY:
        ok = memory ? RtfMemWriteColorEntry(inst, (const RtfColorRecord*)lParam)
                    : RtfWriteColorEntry(inst, (const RtfColorRecord*)lParam);
        break;
    case RTFM_TEXTRUNTAB:
    case RTFM_TEXTRUNPAR:
    case RTFM_TEXTRUNLINE: {
        // lParam 0 is a paragraph or line end with no run of its own.
        int a = text("{");
        int b = run((const RtfCharRun*)lParam, 0);
        int c = 1;
        if (msg == RTFM_TEXTRUNTAB) c = text("\\tab}");
        else if (msg == RTFM_TEXTRUNLINE) c = text("\\line}");
        else c = lineThen("\\par}");
        ok = a & b & c;
        break;
    }
    case RTFM_FIELD: ok = text("{\\field"); break;
    case RTFM_STYLEENTRY:
        ok = memory ? RtfMemWriteStyleEntry(inst, (const RtfStyleRecord*)lParam)
                    : RtfWriteStyleEntry(inst, (const RtfStyleRecord*)lParam);
        break;
    case RTFM_FLDRSLT: ok = headFoot("{\\fldrslt"); break;
    case RTFM_FLDINST: ok = headFoot("{\\*\\fldinst"); break;
    case RTFM_DEFF: ok = wordN("\\deff", n); break;
    case RTFM_PAGE: ok = lineThen("\\page"); break;
    case RTFM_FI: ok = wordN("\\fi", n); break;
    case RTFM_TROWD: ok = lineThen("\\trowd"); break;
    case RTFM_TRGAPH: ok = wordN("\\trgaph", n); break;
    case RTFM_TRLEFT: ok = wordN("\\trleft", n); break;
    case RTFM_CELLX: ok = wordN("\\cellx", n); break;
    case RTFM_CELL: {
        int a = lParam ? run((const RtfCharRun*)lParam, 1) : 1;
        ok = text("\\cell") & a;
        break;
    }
    case RTFM_ROW: ok = text("\\row"); break;
    case RTFM_INTBL: ok = lineThen("\\intbl"); break;
    case RTFM_FLDMULI: ok = text("\\fldmuli"); break;
    case RTFM_FLDWIDTH: ok = wordN("\\fldwidth", n); break;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!ok && !memory) RtfNotifyParent(hwnd, RTFN_WRITEFAILED, inst, 0);
    return ok ? 1 : 0;
}

// The window and instance whose message this thread is handling (the
// instance stays locked meanwhile), so that the parameter asked for from
// inside a notification is read without a window-system call. A window
// destroyed meanwhile has its instance marked orphaned and is answered as
// any destroyed window. The parent of a child filter window is kept with
// it: it changes only with the window's place or style (SetParent, the
// parent window word, a new style), and a move or style change of the
// window makes it be asked again. The record lives in the frame of the
// message; a thread slot points at the innermost one, each at the one of
// the message it interrupted.
struct ActiveInstance {
    HWND hwnd;
    RtfInstance* inst;
    HWND parent;
    bool parentKnown;
    ActiveInstance* outer;
};

struct ActiveSlot {
    DWORD index = TlsAlloc();
    ~ActiveSlot()
    {
        if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
    }
} gActiveSlot;

ActiveInstance* Innermost()
{
    DWORD index = gActiveSlot.index;
    // The first 64 slots are read from the thread's own block, as TlsGetValue
    // reads them, without its clearing of the thread's last error.
    if (index < 64) return (ActiveInstance*)NtCurrentTeb()->TlsSlots[index];
    if (index == TLS_OUT_OF_INDEXES) return nullptr;
    DWORD error = GetLastError();
    auto* a = (ActiveInstance*)TlsGetValue(index);
    SetLastError(error);
    return a;
}

}  // namespace

HWND RtfFilterParent(HWND hwnd)
{
    ActiveInstance* a = Innermost();
    if (!a || hwnd != a->hwnd) return GetParent(hwnd);
    if (a->parentKnown) return a->parent;
    HWND parent = GetParent(hwnd);
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
        a->parent = parent;
        a->parentKnown = true;
    }
    return parent;
}

namespace {

bool IsWriterMessage(UINT msg)
{
    if (msg < RTFM_FONTENTRY || msg > RTFM_FLDWIDTH) return false;
    switch (msg) {
    case 0x40D: case 0x411: case 0x413: case 0x415: case 0x419: case 0x41B: case 0x41D:
    case 0x441: case 0x44A:
        return false;
    default:
        return true;
    }
}

}  // namespace

extern "C" LRESULT CALLBACK RTFWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The common case: asked from inside a notification of this window.
    if (msg == RTFM_GETPARAM) {
        const ActiveInstance* a = Innermost();
        if (a && hwnd == a->hwnd && !a->inst->orphaned) return (LRESULT)a->inst->param;
    }
    switch (msg) {
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_CHILDACTIVATE:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
        // The window may have a new parent: the one kept is asked again.
        for (ActiveInstance* a = Innermost(); a; a = a->outer)
            if (a->hwnd == hwnd) a->parentKnown = false;
        break;
    case WM_CREATE: {
        HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(RtfInstance));
        auto* inst = h ? (RtfInstance*)LocalLock(h) : nullptr;
        if (!inst) {
            if (h) LocalFree(h);
            return -1;   // the creation fails and the window goes away
        }
        inst->stream.file = HFILE_ERROR;
        inst->hwnd = hwnd;
        inst->self = h;
        LocalUnlock(h);
        SetWindowLongPtrA(hwnd, 0, (LONG_PTR)h);
        return 0;
    }
    case WM_DESTROY: {
        EditorWordChanged();  // liveness kept for this window is asked again
        auto h = (HLOCAL)GetWindowLongPtrA(hwnd, 0);
        SetWindowLongPtrA(hwnd, 0, 0);
        auto* inst = h ? (RtfInstance*)LocalLock(h) : nullptr;
        if (!inst) return 0;
        if (inst->busy) {
            // Destroyed from inside one of its own messages: that message
            // ends the work and frees the instance on its way out.
            inst->orphaned = 1;
            inst->stop = 1;
            LocalUnlock(h);
            return 0;
        }
        ReleaseInstance(inst);
        LocalUnlock(h);
        LocalFree(h);
        return 0;
    }
    default: break;
    }

    bool ours = msg == RTFM_IMPORTFILE || msg == RTFM_GETPARAM || msg == RTFM_IMPORTMEM || IsWriterMessage(msg);
    auto h = (HLOCAL)GetWindowLongPtrA(hwnd, 0);
    if (!ours || !h) return DefWindowProcA(hwnd, msg, wParam, lParam);
    auto* inst = (RtfInstance*)LocalLock(h);
    if (!inst) return 0;

    LRESULT result = 0;
    if (msg == RTFM_GETPARAM) {
        result = (LRESULT)inst->param;
    } else if (inst->busy) {
        // A parent answering a notification may only ask for its parameter.
        result = 0;
    } else {
        ++inst->busy;
        ActiveInstance active = {hwnd, inst, nullptr, false, Innermost()};
        if (gActiveSlot.index != TLS_OUT_OF_INDEXES) TlsSetValue(gActiveSlot.index, &active);
        if (msg == RTFM_IMPORTFILE) {
            result = inst->outMode == RTF_OUT_NONE ? ImportFile(hwnd, inst, (LPCSTR)lParam) : 0;
        } else if (msg == RTFM_IMPORTMEM) {
            result = inst->outMode == RTF_OUT_NONE ? ImportMemory(hwnd, inst, (const char*)lParam) : 0;
        } else {
            result = WriterMessage(hwnd, inst, msg, wParam, lParam);
        }
        if (gActiveSlot.index != TLS_OUT_OF_INDEXES) TlsSetValue(gActiveSlot.index, active.outer);
        --inst->busy;
    }
    if (inst->orphaned && inst->busy == 0) {
        ReleaseInstance(inst);
        LocalUnlock(h);
        LocalFree(h);
        return 0;
    }
    LocalUnlock(h);
    return result;
}
