// The header and footer panes of an editor created with style 0x800: two
// editor windows over the owner's heap with a splitter bar between them,
// shown instead of the owner's own text.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;

// Window style of a pane before the bits it inherits from its owner.
enum : uint32_t { kPaneStyle = 0x44B00020 };
// The owner's style bits that shown panes take away: border and scroll bars.
enum : uint32_t { kPaneOwnerStyleMask = 0x00B00000 };

// Creates the header pane, the footer pane and (once per owner) the pane bar,
// all hidden and 0 x 0; the splitter is not placed yet.
void CreateHeadFootPanes(HWND owner, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Copies the owner's page format and view settings into one pane.
void InitHeadFootPane(HWND owner, HWND pane, TextStore* ts, EditInstance* inst);
// Shows (show != 0) or hides the panes: 1, or 0 when the editor has no panes.
LRESULT ShowHeadFoot(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                     EditSelection* sel, int show);
// Places header, bar and footer in one batch for the owner's client size.
void LayoutHeadFootPanes(HWND owner, EditInstance* inst, int width, int height);
// The owner's WM_COMMAND from a pane or the pane bar.
LRESULT HeadFootCommand(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                        EditSelection* sel, WPARAM wParam, UINT code, HWND sender);
// Passes a pane's notification on to the owner's parent while the panes are
// shown and the code is one the host hears from panes: the parent's answer.
LRESULT ForwardPaneNotify(HWND owner, EditInstance* inst, UINT code);
// True for the notification codes a pane's owner passes on.
bool IsForwardedPaneCode(UINT code);
// Gives an owner whose panes are shown its saved frame back, as when a new
// document is set up.
void RestoreOwnerFrame(HWND window, EditInstance* inst);
