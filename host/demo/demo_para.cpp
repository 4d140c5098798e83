// Demo step: the sample's tab columns and a find. The rows of the sample's
// table are found with the editor's find; for each row the caret is put on
// the start of the second column (a left stop), the end of the amount (a
// right stop) and the amount's decimal point, and their page positions are
// printed (equal positions down a column mean it is aligned). Then a word is found and
// selected, and pictures of both are saved.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

struct CaretAt {
    unsigned column, line;
};

CaretAt Caret(HWND editor) {
    auto r = (const unsigned*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    return r ? CaretAt{r[0], r[1]} : CaretAt{0, 0};
}

long PageX(HWND editor, unsigned column, unsigned line) {
    SendMessageA(editor, LX_GOTOLINE, column, line);
    return (long)SendMessageA(editor, LX_GETCARETPAGEX, 0, 0);
}

}  // namespace

void DemoParagraphs(const DemoContext& demo)
{
    HWND editor = demo.editor;
    const char* const rows[] = {"Norte\t1.204\t18.560,25", "Sur\t873\t9.120,50", "Este\t2.015\t31.402,00"};
    printf("tab columns of the sample (page x in document units):\n");
    printf("  %-10s %12s %12s %12s\n", "row", "2nd column", "amount end", "amount point");
    bool aligned = true;
    long first[3] = {-1, -1, -1};
    for (const char* row : rows) {
        // The row's first word and its tab, found from the document's start.
        char word[16] = {};
        strncpy(word, row, strcspn(row, "\t") + 1);
        if (SendMessageA(editor, LX_FIND, 0x20, (LPARAM)word) != 1) {
            printf("  %-10s not found\n", word);
            aligned = false;
            continue;
        }
        CaretAt at = Caret(editor);
        const char* tab1 = strchr(row, '\t');
        const char* tab2 = strchr(tab1 + 1, '\t');
        unsigned second = (unsigned)(tab1 - row) + 1;
        unsigned amountEnd = (unsigned)strlen(row);
        unsigned point = (unsigned)(strchr(tab2, '.') - row);
        long x[3] = {PageX(editor, second, at.line), PageX(editor, amountEnd, at.line), PageX(editor, point, at.line)};
        word[strlen(word) - 1] = 0;
        printf("  %-10s %12ld %12ld %12ld\n", word, x[0], x[1], x[2]);
        for (int i = 0; i < 3; ++i) {
            if (first[i] < 0) first[i] = x[i];
            else if (first[i] != x[i]) aligned = false;
        }
    }
    printf("the columns %s aligned (left, right and decimal stops)\n", aligned ? "are" : "are NOT");
    SaveWindowPicture(editor, L"tabs.png", "the sample's tab columns");

    LRESULT found = SendMessageA(editor, LX_FIND, 0x20 | 0x02, (LPARAM)"IMPORTE");
    CaretAt at = Caret(editor);
    printf("find \"IMPORTE\" ignoring case: %s at line %u, column %u\n", found == 1 ? "found" : "not found", at.line,
           at.column);
    SaveWindowPicture(editor, L"found.png", "the word found and selected");
    LRESULT again = SendMessageA(editor, LX_FIND, 0, (LPARAM)"");
    printf("find it again from the caret: %s\n", again == 1 ? "found another" : "no other");
}
