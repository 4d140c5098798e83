// A second program of the clipboard tests: it opens the clipboard of the
// session as another program would and writes into the file named by its
// second argument what it finds there.
//   clip_reader read FILE    one line per format the editor offers (clip_lines.h)
//   clip_reader empty FILE   empties the clipboard
//   clip_reader text FILE    leaves a text of its own on the clipboard (kClipReaderText)
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include "clip_lines.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    FILE* out = fopen(argv[2], "w");
    if (!out) return 3;
    bool opened = false;
    for (int i = 0; i < 50 && !(opened = OpenClipboard(nullptr) != 0); ++i) Sleep(20);
    if (!opened) {
        fprintf(out, "open 0\n");
        fclose(out);
        return 4;
    }
    if (strcmp(argv[1], "empty") == 0) {
        fprintf(out, "emptied %d\n", EmptyClipboard() ? 1 : 0);
    } else if (strcmp(argv[1], "text") == 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof cliplines::kClipReaderText);
        if (char* p = block ? (char*)GlobalLock(block) : nullptr) {
            memcpy(p, cliplines::kClipReaderText, sizeof cliplines::kClipReaderText);
            GlobalUnlock(block);
        }
        EmptyClipboard();
        fprintf(out, "set %d\n", SetClipboardData(CF_TEXT, block) ? 1 : 0);
    } else {
        for (const std::string& line : cliplines::ClipboardLines()) fprintf(out, "%s\n", line.c_str());
    }
    CloseClipboard();
    fclose(out);
    return 0;
}
