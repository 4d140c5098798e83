// The RTF filter's per-window record and the token it reads, shared by the
// filter window, its reader and its writer.
#pragma once
#include <windows.h>
#include <cstdint>
#include "files/rtf_file_stream.h"
#include "files/rtf_messages.h"
#include "files/rtf_records.h"

// The current token: its code, a field always 0, and the index of its last
// character before the character that ended it.
struct RtfToken {
    int32_t code;
    int32_t zero;
    int32_t last;
};

// Token codes besides the keyword indices 0 to 134.
enum : int32_t {
    RTF_TOKEN_END = 2000,
    RTF_TOKEN_OPEN = 2001,
    RTF_TOKEN_CLOSE = 2002,
    RTF_TOKEN_SEMICOLON = 2003,
    RTF_TOKEN_UNKNOWN = -1,
    RTF_TOKEN_TEXT = -2,
};

// Bounds on what a document can make the reader hold. The characters of a
// control word before its text are kept up to the word limit (longer words
// are unknown anyway); a token as a whole is kept up to the token limit.
constexpr int32_t RTF_WORD_LIMIT = 255;
constexpr int32_t RTF_TOKEN_LIMIT = 16 * 1024 * 1024;

// Which output an export writes to.
enum : int32_t { RTF_OUT_NONE = 0, RTF_OUT_FILE = 1, RTF_OUT_MEMORY = 2 };

// The filter's per-window state: one zero-filled moveable local block whose
// handle is in window word 0, locked while a message is handled.
struct RtfInstance {
    int32_t semicolons;          // ";" tokens since the last group opening
    int32_t capacity;            // bytes of the working buffer
    int32_t dest;                // 0 body, else the keyword of the destination
    int32_t savedDest[2];
    int32_t level;               // groups open inside the document group
    int32_t destLevel[3];        // levels of the current and the saved destinations
    int32_t dateLevel, dateKind;
    uint32_t param;              // answered by RTFM_GETPARAM
    HGLOBAL buffer;              // token buffer (import) or memory output (export)
    RtfStream stream;
    RtfToken token;
    RtfDateRecord date;
    RtfCharRun run;
    RtfTextRecord text;
    int32_t writerColor;
    int32_t red, blue, green;
    int32_t pictKind;            // 1 bitmap, 2 metafile, 0 none
    RtfColorRecord color;
    RtfFontRecord font;
    BITMAP bitmap;
    RtfPictureRecord pict;
    HGLOBAL pictData;            // the picture's decoded data, copied when read
    int32_t pictDataCapacity;
    int32_t pictCount;           // decoded bytes
    const char* memText;         // the text of an import from memory
    int32_t memPos;
    uint8_t* metaBits;
    int32_t fieldPart, fieldPartLevel;
    RtfStyleRecord style;
    int32_t styleOpen;
    int32_t fileSize, progressStep, consumed, percent;
    int32_t outIndex;            // index of the last byte of the memory output
    int32_t fieldEdit;
    uint32_t groupAttrs;
    RtfCharRun formats[3];
    int32_t formatCount;
    int32_t defaultFont;
    int32_t firstToken, endOfInput, pending, ignoreDest;
    uint8_t lastChar, pendingChar;

    // Bookkeeping of this implementation.
    int32_t ignoreLevel;         // level of the group that holds the open "\*"
    int32_t reread;              // a character to be read again (escape cut short)
    uint8_t rereadChar;
    int32_t memoryImport;        // the import reads memText, not the stream
    uint8_t* tokenText;          // the token buffer, locked during an import
    char* carryRun;              // the run's text, kept when the next token is read
    int32_t carryRunCapacity;
    char* carryStyle;            // the open style entry's name, likewise
    int32_t carryStyleCapacity;
    int32_t outMode;             // RTF_OUT_*
    int32_t outFailed;           // the memory output could not grow
    int32_t busy;                // a message is being handled
    int32_t orphaned;            // the window was destroyed while busy
    int32_t stop;                // the import must end (the window went away)
    int32_t binToken;            // the token is "\bin N", its N bytes already taken
    HWND hwnd;
    HLOCAL self;
};
