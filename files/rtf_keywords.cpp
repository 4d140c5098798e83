/*
 * Supplies the RTF control words, without their backslash, that the reader's lookup matches; a
 * word's index is the token code compared with the RTFKW_ constants.
 */
#include "files/rtf_keywords.h"

// Keep ascending byte order, since the fallback search halves the table: "pich" comes before
// "pichGoal", and that before "pichgoal", as capitals sort lower. An inserted word shifts every
// later code, so the RTFKW_ constants must move with it. The hash slots store index + 1 in one
// byte, which limits the table to 255 words.
const char* const gRtfKeywordTable[RTF_KEYWORD_COUNT] = {
    "*", "-", "absw", "author", "b", "bkmkend", "bkmkstart", "blue", "break", "caps", "cell",
    "cellx", "cf", "colortbl", "comment", "creatim", "deff", "deftab", "dn", "doccomm", "dy", "f",
    "facingp", "fcharset", "fdecor", "fi", "field", "flddirty", "fldedit", "fldinst", "fldmuli",
    "fldrslt", "fldwidth", "fmodern", "fnil", "fonttbl", "footer", "footerf", "footerl", "footerr",
    "footery", "fprq", "froman", "fs", "fscript", "fswiss", "ftech", "green", "gutter", "header",
    "headerf", "headerl", "headerr", "headery", "hr", "i", "info", "intbl", "keywords", "landscape",
    "lang", "li", "line", "margb", "margl", "margr", "margt", "min", "mo", "nextfile", "ogutter",
    "operator", "page", "pagebb", "paperh", "paperw", "par", "pard", "pgnstart", "piccropb",
    "piccropl", "piccropr", "piccropt", "pich", "pichGoal", "pichgoal", "picscalex", "picscaley",
    "pict", "picw", "picwGoal", "picwgoal", "plain", "pntext", "printim", "qc", "qj", "ql", "qr",
    "red", "revtim", "ri", "row", "rtf", "s", "sbasedon", "scaps", "sec", "sl", "snext", "strike",
    "stylesheet", "sub", "subject", "super", "tab", "title", "tqc", "tqdec", "tqr", "trgaph",
    "trleft", "trowd", "tx", "ul", "up", "v", "vern", "version", "wbitmap", "wbmbitspixel",
    "wbmplanes", "wbmwidthbytes", "wmetafile", "yr",
};
