// The clipboard messages of the editor: whether a paste would find something,
// and the blocks the process last offered.
#include "commands/clipboard_owner.h"
#include "editor/message_table.h"

// 1 when the clipboard offers a format paste takes, asked in the order paste
// prefers them, without opening the clipboard.
LRESULT LxOnCanPaste(const LxDispatchArgs&) {
    const UINT formats[] = {RegisterClipboardFormatA(LX_CLIPFORMAT_NATIVE), CF_TEXT, CF_BITMAP, CF_DIB,
                            CF_METAFILEPICT};
    for (UINT format : formats)
        if (format && IsClipboardFormatAvailable(format)) return 1;
    return 0;
}

// lParam: two 32-bit slots, the cached text block and the cached native
// block.  The handles stay the clipboard's: the caller must not free them.
LRESULT LxOnGetClipBlocks(const LxDispatchArgs& a) {
    uint32_t* out = (uint32_t*)a.lParam;
    if (!out) return 0;
    const ClipboardCache& cache = CachedClipboardBlocks();
    out[0] = (uint32_t)(uintptr_t)cache.text;
    out[1] = (uint32_t)(uintptr_t)cache.native;
    return a.lParam;
}
