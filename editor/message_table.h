// The editor messages: every number the editor dispatcher serves, with its
// guard, its pane route, the value a refused message answers and its handler.
//
// This list is the only place where the editor message numbers live. Each row
// names the handler that serves it (declared by LX_DECLARE_HANDLERS below); a
// number with no row answers 0, like any message the editor does not serve.
//
// Columns: number, name, guard (LXG_*), route (LXR_*), refusal value, handler.
#pragma once

// Guard classes.
//   LXG_NONE                    no guard
//   LXG_DOCUMENT                document ready and no input field edited in place
//   LXG_NOFIELDEDIT             no input field edited in place
//   LXG_READY                   document ready (editing in place allowed)
//   LXG_SELECTION               a selection is present
//   LXG_UNDO                    undo option on and an undo list held
//   LXG_UNDOLIST                an undo list held
//   LXG_UNDO_NOPREVIEW          the undo guard and no preview open
//   LXG_DOCUMENT_SELECTION      the document guard and a selection
//   LXG_DOCUMENT_EDITABLE       the document guard and display-only mode off
//   LXG_NOFIELDEDIT_CARETSHOWN  no field edit; in display-only mode the caret shown
//   LXG_NOFIELDEDIT_FIELDEDITOR no field edit, and the window is a field editor
enum LxGuard {
    // First in the enum and so 0: a row whose guard byte is left zero reads as unguarded. Its
    // handler is then reached in any state, with no document ready or with a field being edited in
    // place.
    LXG_NONE,
    // Two conditions in one. A refusal does not tell the sender which of them failed, and the
    // row's refusal value is all that comes back.
    LXG_DOCUMENT,
    // Weaker than LXG_DOCUMENT: it says nothing about the document being ready, so a handler
    // behind it has to cope with a document that is not.
    LXG_NOFIELDEDIT,
    // The other half of LXG_DOCUMENT. Rows that read or locate fields use it, so they still work
    // while a field is being edited in place, when LXG_DOCUMENT would refuse them.
    LXG_READY,
    // Tests for the selection only. The document may be unready or a field under edit;
    // LXG_DOCUMENT_SELECTION is the class that combines all these conditions.
    LXG_SELECTION,
    // Asks for the option and the list together, so with the option off the message is refused
    // even though a list is still held. LXG_UNDOLIST lets that case through.
    LXG_UNDO,
    LXG_UNDOLIST,
    // Used by LX_CANUNDO alone. An open preview therefore makes that query answer its refusal
    // value, 0, whatever the undo list holds.
    LXG_UNDO_NOPREVIEW,
    LXG_DOCUMENT_SELECTION,
    // Used by LX_CANPASTE alone, where a refusal value of 0 doubles as the answer no.
    LXG_DOCUMENT_EDITABLE,
    // Outside display-only mode the caret part does not apply, and only a field edit refuses the
    // message. In display-only mode a hidden caret refuses it too.
    LXG_NOFIELDEDIT_CARETSHOWN,
    // Serves the two fit-field messages. The window receiving the message must itself be a field
    // editor, and it must have no field edit of its own open.
    LXG_NOFIELDEDIT_FIELDEDITOR,
};

// Pane routes.
//   LXR_NONE   handled by the window that receives it
//   LXR_PANE   passed on to the header or footer pane being edited
//   LXR_ALL    applied to the main editor and then to both panes
//   LXR_RELAY  relayed to the active pane by the dispatcher itself
enum LxRoute {
    // Also 0, so a row with no route filled in stays with the receiving window. Queries about
    // settings that were spread with LXR_ALL use it: the receiving window holds the same setting
    // and can answer without asking a pane.
    LXR_NONE,
    // For work at the caret, on the selection or on the text, which belongs to whichever pane is
    // being edited. Giving such a row LXR_NONE would make the main editor act while the user is
    // working in a header or footer.
    LXR_PANE,
    // For settings the main editor and both panes have to agree on. The handler runs once for each
    // window, so one that changes shared data must bear being run again with the same arguments.
    LXR_ALL,
    // Used by four rows only, LX_SETPICTURESIZE, LX_SETPICTUREOFFSET, LX_GETPICTURESIZE and
    // LX_GETPICTUREOFFSET. Other picture rows, such as LX_SETPICTURESIZEMODE, take LXR_PANE, so
    // the two groups reach a pane by different ways.
    LXR_RELAY,
};

// The message numbers (WM_USER + 20 to WM_USER + 999).
#define LX_FIRSTMESSAGE 0x414
// Both bounds are inclusive: 0x414 is 1024 + 20 and 0x7E7 is 1024 + 999, which spans 980 numbers.
// Far fewer have rows, so lying between the bounds does not make a number a served message. 0x417,
// for example, is in range and has no row. Only LxFindMessageRow can tell.
#define LX_LASTMESSAGE  0x7E7
// The insert-file messages 0x414, 0x415, 0x416, 0x508 and 0x64B share the handler LxOnInsertFile.
// In its arguments, the message field is the one that names which of them was sent, so a new
// insert number must be known to that handler as well as to the table.
#define LX_INSERTTEXTFILE                0x414
#define LX_INSERTNATIVEFILE              0x415
#define LX_INSERTOEMTEXTFILE             0x416
// Stricter than its reading partner LX_GETFIELDDATA: writing is refused during an in-place field
// edit, while reading is allowed. Writing also goes to the main editor and both panes, where
// reading asks one window.
#define LX_SETFIELDDATA                  0x429
#define LX_GOTODOCEND                    0x42D
#define LX_GOTODOCSTART                  0x42E
// Shares the handler LxOnNull with LX_NULL4CE. With a row the number counts as known to
// LxFindMessageRow, unlike a number that merely falls in a gap.
#define LX_NULL42F                       0x42F
#define LX_DELETEFIELD                   0x432
// The tab stop messages, remove, add and move, all take LXG_DOCUMENT and LXR_PANE, and so does
// LX_MOVEINDENT. Keep them alike, or a ruler could make one change and be refused the next in the
// same state.
#define LX_REMOVETABSTOP                 0x433
#define LX_SETALLLINEENDS                0x43C
// No guard, so a layout can be asked for at a time when most editing messages nearby,
// LX_SETALLLINEENDS and LX_TOGGLEPAGEBREAK among them, would be refused.
#define LX_RELAYOUT                      0x43D
#define LX_TOGGLEPAGEBREAK               0x43E
// Reading has no guard, but LX_SETALIGNMENT is refused during a field edit. Neither guard tests
// that the document is ready.
#define LX_GETALIGNMENT                  0x446
#define LX_GETCARETCHARS                 0x447
#define LX_GETCOLORINDEX                 0x448
#define LX_GETCARETPOS                   0x449
#define LX_GETFONTHANDLE                 0x44A
// Answered by the receiving window, unlike the caret queries just above it, which go to the pane
// being edited.
#define LX_GETINSERTMODE                 0x44B
// Refused with 0 when the document is not ready or a field is under edit. LX_GETLINELENGTH has no
// guard, so its handler can still report a length in a state where the text itself is not given.
#define LX_GETLINETEXT                   0x44D
#define LX_GETLINECOUNT                  0x44E
// One of three rows whose refusal value is -1 and not 0; the others are LX_GETFIELDDATALEN and
// LX_GETUNDOTYPE. A caller that tests the answer only against 0 would take a refusal for a result.
#define LX_GETFIELDDATA                  0x44F
// Refused with 0, so a caller cannot tell an unready document or a field under edit from a field
// with no flag set.
#define LX_GETFIELDFLAGS                 0x450
#define LX_GETTEXTSTYLE                  0x451
#define LX_GETCARETITEMKIND              0x452
// The header and footer rectangles are asked of the receiving window and not of the pane, since
// they describe where the panes lie.
#define LX_GETHEADERRECT                 0x453
#define LX_GETFOOTERRECT                 0x454
// The LX_GETNOTIFY queries are all unguarded and all routed to the pane being edited. A parent can
// therefore ask for the details of a notification while a field is under edit, which a document
// guard would prevent.
#define LX_GETNOTIFYRULERDATA            0x455
#define LX_GETNOTIFYHANDLE               0x458
#define LX_GETNOTIFYFIELDWIDTH           0x45A
// The scroll deltas, ranges and infos are read from the pane being edited. LX_GETHSCROLLORIGIN,
// further down, is answered by the receiving window, so the two can describe different windows
// while a header or footer is active.
#define LX_GETVSCROLLDELTA               0x45B
#define LX_GETHSCROLLDELTA               0x45C
#define LX_GETHSCROLLRANGE               0x45D
#define LX_GETHSCROLLINFO                0x45E
#define LX_GETVSCROLLRANGE               0x45F
#define LX_GETVSCROLLINFO                0x460
#define LX_GETNOTIFYTEXT                 0x461
// LX_GETNOTIFYTEXTLEN2 leads to the same handler, so a change made for one number changes the
// other.
#define LX_GETNOTIFYTEXTLEN              0x462
#define LX_GETPRINTERDC                  0x463
#define LX_GETPAGES                      0x464
// Same guard, route and refusal value as LX_GETFIELDDATA. A caller that asks for the length first
// and the data second meets the same refusal in both steps, provided the state has not changed
// between them.
#define LX_GETFIELDDATALEN               0x465
#define LX_GETSELSPAN                    0x466
#define LX_GETSPACING                    0x467
#define LX_GETLINETEXTFROMCARET          0x468
// Unlike LX_PRINT, which has no guard and stays with the receiving window, this and
// LX_PRINTDRAWRECORD are refused during a field edit and follow the active pane.
#define LX_PRINTNEXTRECORD               0x469
#define LX_GETDOCHEIGHT                  0x46A
// The guard has already made sure of a selection when the handler runs. LX_COPYSELECTION has no
// guard, so its handler is reached with nothing selected as well.
#define LX_COPYSELBLOCKS                 0x46B
// Answered by the receiving window, although LX_SETTEXTWIDTH is applied to the main editor and
// both panes.
#define LX_GETTEXTWIDTH                  0x46C
#define LX_INSERTPICTUREHANDLE           0x46E
#define LX_INSERTFIELD                   0x472
#define LX_ADDTABSTOP                    0x475
#define LX_GETLINELENGTH                 0x482
// The load messages 0x483, 0x484, 0x485, 0x507 and 0x642 share LxOnLoadFile. They stay with the
// receiving window, where the insert messages follow the active pane: a load concerns the
// document, an insert the place of the caret.
#define LX_LOADTEXTFILE                  0x483
#define LX_LOADNATIVEFILE                0x484
#define LX_LOADOEMTEXTFILE               0x485
// Needs a ready document, whereas LX_UNLOCKFIELDTEXT only needs that no field is being edited.
// Undoing a lock is thus possible in more states than setting one.
#define LX_LOCKFIELDTEXT                 0x487
// Read from the receiving window, while LX_SETMODIFIED is passed on to the pane being edited. With
// a header or footer active, the two do not address the same window.
#define LX_GETMODIFIED                   0x48C
#define LX_MOVETABSTOP                   0x48D
#define LX_MOVEINDENT                    0x48E
#define LX_NEWDOCUMENT                   0x496
// Like LX_LOCATEFIELD it asks only for a ready document, so a field can be found during an
// in-place edit. The LX_FIELDSCAN family has the stricter LXG_DOCUMENT and answers 0 at that time.
#define LX_LOCATEFIELDNARROW             0x497
#define LX_PREVIEW                       0x4A0
#define LX_PRINT                         0x4A1
#define LX_PRINTDRAWRECORD               0x4A2
// Guarded by LXG_DOCUMENT, while the neighbouring LX_INSERTTEXTATCARET has no guard and leaves its
// handler to deal with an unready document or an open field edit.
#define LX_OVERWRITEATCARET              0x4AA
#define LX_INSERTTEXTATCARET             0x4B8
// Six numbers share LxOnSaveFile: 0x4BE, 0x4BF, 0x4C0, 0x4F2, 0x509 and 0x641. None has a guard
// and all stay with the receiving window, so a save sent while a footer is active is not diverted
// to the footer pane.
#define LX_SAVETEXTFILE                  0x4BE
#define LX_SAVENATIVEFILE                0x4BF
#define LX_SAVEOEMTEXTFILE               0x4C0
#define LX_FIND                          0x4C2
#define LX_SELECTALL                     0x4C3
// The only row that looks at display-only mode and the caret together: with the mode on and the
// caret hidden, no word is selected and the answer is 0.
#define LX_SELECTWORD                    0x4C5
#define LX_SETALIGNMENT                  0x4C6
#define LX_FIELDSCANNARROW               0x4C7
// Answers 0 in any window that is not a field editor, so a caller cannot use that answer to learn
// whether the setting was taken. LX_SETFITFIELDHEIGHT follows the same rule.
#define LX_SETFITFIELDWIDTH              0x4C8
#define LX_GOTOLINE                      0x4C9
// The returns, spaces, tabs, fields and field name switches are refused during a field edit and
// otherwise set in all three windows. Their reading partners are unguarded and ask the receiving
// window alone.
#define LX_SETRETURNSVISIBLE             0x4CA
// Set in the main editor and both panes with no guard. LX_SETBACKBITMAP, which also concerns the
// background, goes to one pane only.
#define LX_SETGREYBACKGROUND             0x4CC
#define LX_NULL4CE                       0x4CE
#define LX_SETLEFTMARGIN                 0x4CF
// Unguarded, so it can arrive during a field edit, and it is applied to three windows in turn.
// LX_GETWORDWRAP then asks just the receiving one.
#define LX_SETWORDWRAP                   0x4D1
#define LX_SETSPACING                    0x4D2
#define LX_SETEDITCURSOR                 0x4D4
#define LX_SETVIEWORIGIN                 0x4D5
#define LX_SETFIELDSVISIBLE              0x4D6
#define LX_SETFIELDNAMESVISIBLE          0x4D7
#define LX_SETFIELDPROPS                 0x4D8
#define LX_SETHSCROLLOFFSET              0x4D9
// Refused during a field edit and routed to the active pane. LX_MOVECARETBY has neither guard nor
// route, so one cannot stand in for the other.
#define LX_MOVECARETLINES                0x4DA
#define LX_SETSPACESVISIBLE              0x4DB
#define LX_SETFONTFAMILY                 0x4DC
#define LX_SETPARAFORMAT                 0x4DD
#define LX_SETTABSVISIBLE                0x4DE
#define LX_SETDEFTABWIDTH                0x4DF
// Refused while a field is under edit. LX_SETTEXTWIDTH and LX_SETTEXTSIZE have no guard, so the
// width or the whole size can be sent at that time and still reach the handler.
#define LX_SETTEXTHEIGHT                 0x4E0
#define LX_SETTEXTWIDTH                  0x4E1
#define LX_SETTOPMARGIN                  0x4E2
// Goes to the active pane alone, as LX_SETEXTVSCROLL does, so each of the windows may hold a
// different value for it.
#define LX_SETEXTHSCROLL                 0x4E3
#define LX_SETEXTVSCROLL                 0x4E4
#define LX_SETSTATUSWINDOW               0x4E5
#define LX_UNLOCKFIELDTEXT               0x4F0
// Another row of LxOnSaveFile, so it must stay among the numbers that handler tells apart, though
// it stands far from the other save numbers.
#define LX_SAVENATIVEDEFAULT             0x4F2
#define LX_GETDEFTABWIDTH                0x4F6
#define LX_SETMARGINS                    0x4F7
#define LX_GETMARGINS                    0x4F8
#define LX_GETPAGESIZE                   0x4F9
#define LX_SETTEXTSIZE                   0x4FA
#define LX_GETTEXTSIZE                   0x4FB
#define LX_COPYSELECTION                 0x4FD
#define LX_INSERTTEXT                    0x4FE
// Guarded by LXG_DOCUMENT, so 0 can mean no selection, an unready document or a field under edit.
// LX_GETSELSTART is guarded by the selection itself and answers 0 without one.
#define LX_HASSELECTION                  0x500
#define LX_CANPASTE                      0x501
#define LX_GETPRINTOFFSET                0x502
#define LX_GETPRINTAREA                  0x503
#define LX_LOADRTFFILE                   0x507
#define LX_INSERTRTFFILE                 0x508
#define LX_SAVERTFFILE                   0x509
// Has its own handler and no guard or route, so it is answered in every state by the window it was
// sent to, even while a pane is being edited.
#define LX_RETURN1                       0x50A
#define LX_GETFIELDEDITOROPEN            0x50B
// Left unguarded of necessity: a class that demands no field edit would refuse it in the one state
// it is for.
#define LX_COMMITFIELDEDIT               0x50C
#define LX_SETINVISIBLEFIELDSSHOWN       0x50D
#define LX_SETMODIFIED                   0x50E
#define LX_SETHIDDENLINESSHOWN           0x50F
// A digit at the end of a name does not mark an alias by itself. LX_SETFIELDPROPS1,
// LX_SETFIELDPROPS2 and the scan messages ending in 1 and 2 each have their own handler, while
// LX_GETNOTIFYTEXTLEN2 shares one.
#define LX_SETFIELDPROPS1                0x510
#define LX_SETFIELDPROPS2                0x511
#define LX_FIELDSCANNARROW1              0x512
#define LX_FIELDSCANNARROW2              0x513
#define LX_SETREDRAW                     0x515
#define LX_GETPRINTERIC                  0x516
// Needs a ready document with no field under edit, yet stays with the receiving window.
// LX_PAGINATESTEP has the same guard and route; keep both in step.
#define LX_PAGINATE                      0x517
#define LX_GETWORDWRAP                   0x518
#define LX_GETGREYBACKGROUND             0x519
#define LX_GETFIELDSVISIBLE              0x51A
#define LX_GETTABSVISIBLE                0x51B
#define LX_GETRETURNSVISIBLE             0x51C
#define LX_GETSPACESVISIBLE              0x51D
#define LX_GETFIELDNAMESVISIBLE          0x51E
#define LX_GETINVISIBLEFIELDSSHOWN       0x51F
#define LX_GETHIDDENLINESSHOWN           0x520
#define LX_GETNOTIFYRUNKIND              0x521
#define LX_GETNOTIFYTEXTLEN2             0x522
#define LX_GETNOTIFYITEMTYPE             0x523
#define LX_GETDOCINFO                    0x526
#define LX_SETDOCINFO                    0x527
#define LX_GETCHARFORMAT                 0x528
#define LX_GETFONTINDEX                  0x529
#define LX_SETCHARFORMAT                 0x52A
#define LX_GETCOLOR                      0x52B
#define LX_SETFIELDNAME                  0x52C
#define LX_SETUNIT                       0x52E
#define LX_GETUNIT                       0x52F
#define LX_ISPREVIEW                     0x530
// Applied to the main editor and both panes. The mode enters the guards of LX_CANPASTE and
// LX_SELECTWORD, so changing it changes what those two answer.
#define LX_SETDISPLAYONLY                0x531
#define LX_GETDISPLAYONLY                0x532
#define LX_FILLFIELD                     0x533
#define LX_GETPRINTPOS                   0x534
#define LX_OPENLINEAFTERCARET            0x535
#define LX_GETPAGEBREAK                  0x536
#define LX_INSERTTAB                     0x537
// Has a handler of its own, LxOnPreview2, so a change to LX_PREVIEW does not carry over.
#define LX_PREVIEW2                      0x538
#define LX_SETLINEFLAG1000               0x539
#define LX_GETLINEFLAG1000               0x53A
#define LX_GETCARETPAGEX                 0x53B
#define LX_GETNOTIFYWPARAM               0x53D
#define LX_GETNOTIFYLPARAM               0x53E
// LX_GETPAGINATEDPAGES2 shares this handler, and the guard, route and refusal value are the same
// for both numbers.
#define LX_GETPAGINATEDPAGES             0x540
// Served by the handler of LX_GETNOTIFYWPARAM under the same guard and route, so both numbers are
// treated alike up to the handler.
#define LX_GETNOTIFYWPARAM2              0x541
#define LX_INSERTFIELDEX                 0x543
#define LX_LOCATEFIELD                   0x544
#define LX_FIELDSCAN                     0x545
#define LX_FIELDSCAN1                    0x546
#define LX_FIELDSCAN2                    0x547
// Follows the active pane, while the undo depth messages stay with the receiving window. With a
// header being edited, undo acts there and the depth is still that of the main editor.
#define LX_UNDO                          0x548
// Its guard is that of LX_UNDO plus the condition that no preview is open, so it may answer 0
// where LX_UNDO would pass its own guard.
#define LX_CANUNDO                       0x549
// Refused with -1, which keeps 0 apart from the case of the undo option being off or no list being
// held.
#define LX_GETUNDOTYPE                   0x54A
#define LX_SETFIELDBACKCOLOR             0x54B
#define LX_GETFIELDBACKCOLOR             0x54C
#define LX_GETPARAHEIGHT                 0x54D
#define LX_GETRANGEHEIGHT                0x54E
#define LX_GETFILLCHAR                   0x54F
#define LX_SETFILLCHAR                   0x550
#define LX_SETFITFIELDHEIGHT             0x551
#define LX_GETSELSTART                   0x552
#define LX_SETFONT                       0x553
#define LX_SETRIGHTBOTTOMMARGINS         0x554
#define LX_GETRIGHTBOTTOMMARGINS         0x555
#define LX_GETFIELDWIDTH                 0x556
#define LX_SETFIELDWIDTH                 0x557
#define LX_SETFIELDWIDTHSNARROW          0x558
#define LX_SETFIELDWIDTHS                0x559
#define LX_DRAGRECT                      0x55A
#define LX_GETFIELDATTRBYTE              0x55B
#define LX_SETFIELDATTRBYTE              0x55C
#define LX_SETFIELDVIEWFLAG              0x55D
#define LX_GETFIELDVIEWFLAG              0x55E
// Goes to the active pane only, so the three windows need not share a background picture.
#define LX_SETBACKBITMAP                 0x55F
#define LX_SETREADONLYCARET              0x560
#define LX_GETREADONLYCARET              0x561
#define LX_GETNOTIFYEXTRA                0x562
#define LX_GOTOPAGE                      0x563
#define LX_SETFREESCROLL                 0x564
#define LX_GETFREESCROLL                 0x565
// Push and pop are both applied to the main editor and then to both panes. Their routes must stay
// the same, or one window would save a state that is not restored, or restore one that it did not
// save.
#define LX_PUSHVIEWSTATE                 0x567
#define LX_POPVIEWSTATE                  0x568
#define LX_GETPAGINATEDPAGES2            0x569
#define LX_SETPROTECTEDEDITABLE          0x56A
#define LX_GETPROTECTEDEDITABLE          0x56B
#define LX_SETPARAPROTECTED              0x56C
#define LX_PRINTJOB                      0x56D
#define LX_SHOWPRINTPAGE                 0x56E
#define LX_GETPARAFORMAT                 0x56F
#define LX_INSERTPICTUREFILE             0x570
#define LX_SETPICTURESIZEMODE            0x575
#define LX_GETPICTURESIZEMODE            0x576
#define LX_SETLINEFLAG2000               0x577
#define LX_GETLINEFLAG2000               0x578
#define LX_SETOUTPUTFLAG                 0x579
#define LX_GETOUTPUTFLAG                 0x57A
// Goes to the active pane. This list holds no reading partner, unlike LX_SETLINEFLAG1000 and
// LX_SETLINEFLAG2000, which have theirs.
#define LX_SETPARAFLAG2000               0x57B
#define LX_SETCLIENTVIEWFLAG             0x57C
#define LX_GETCLIENTVIEWFLAG             0x57D
#define LX_GETSAVEVALUE                  0x57E
#define LX_SETCUTONDELETE                0x57F
#define LX_GETCUTONDELETE                0x580
#define LX_GETBLOCKUNDO                  0x581
#define LX_SETSCROLLTIP                  0x582
#define LX_GETSCROLLTIP                  0x583
#define LX_GETFIELDID                    0x584
#define LX_GETFIELDCOUNT                 0x585
// The messages that show, test and choose the header and footer panes stay with the receiving
// window. Passing them on to a pane would ask the pane about itself and not about the editor that
// owns the choice.
#define LX_SHOWHEADFOOT                  0x587
#define LX_INHEADFOOT                    0x588
#define LX_SETACTIVEPANE                 0x589
#define LX_GETACTIVEPANE                 0x58A
#define LX_SETPICTUREFRAME               0x58B
#define LX_GETPICTUREFRAME               0x58C
#define LX_GETHSCROLLORIGIN              0x58D
#define LX_GETPANES                      0x58E
// Size and offset, set and get, form the relayed group. The dispatcher passes them to the active
// pane itself, so the handlers need the same LXG_DOCUMENT state as the other picture messages but
// not the LXR_PANE path.
#define LX_SETPICTURESIZE                0x58F
#define LX_SETPICTUREOFFSET              0x590
#define LX_GETPICTURESIZE                0x591
#define LX_GETPICTUREOFFSET              0x592
// Not spread to the panes, unlike most settings with a reading partner, so the value is held by
// the receiving window, which is also the one LX_GETUNADJUSTEDFONTS asks.
#define LX_SETUNADJUSTEDFONTS            0x593
#define LX_GETUNADJUSTEDFONTS            0x594
#define LX_GETFONTEXTRA                  0x595
#define LX_GETSCREENCHARFORMAT           0x596
#define LX_SETPRINTER                    0x597
#define LX_PRINTERCHANGED                0x598
#define LX_GETPRINTERDEVNAMES            0x599
#define LX_GETLINEENDSPARA               0x5A2
#define LX_GETLINESOFTBREAK              0x5A3
// Refused with 0 when undo is off or no list is held, so 0 alone does not show that a list exists
// and is empty.
#define LX_GETUNDODEPTH                  0x5A8
// Shares the guard of LX_GETUNDODEPTH: without a list already held the new depth is refused, so it
// cannot be sent ahead of the list.
#define LX_SETUNDODEPTH                  0x5A9
// Asks only for a held list and not for the option, so a list left over after undo was switched
// off can still be cleared.
#define LX_CLEARUNDO                     0x5AA
#define LX_LAYOUTPARAFORPRINT            0x5AB
#define LX_RELEASEPRINTERDCS             0x5AC
#define LX_COPYRTF                       0x5AD
#define LX_PASTERTF                      0x5AE
#define LX_SETTYPINGREPLACES             0x5B6
#define LX_GETTYPINGREPLACES             0x5B7
// The output DC messages and LX_REPAINTVIEW take the same route, so a DC set, a repaint and a
// query sent one after another reach the same window as long as the active pane does not change.
#define LX_SETOUTPUTDC                   0x63A
#define LX_REPAINTVIEW                   0x63B
#define LX_GETOUTPUTDC                   0x63C
#define LX_CALCPAGERECT                  0x63D
#define LX_CALCHEADFOOTRECTS             0x63E
#define LX_GETRUNTEXT                    0x63F
#define LX_PAGINATESTEP                  0x640
#define LX_SAVENATIVEFILE2               0x641
#define LX_LOADNATIVEFILE8               0x642
#define LX_SETPAGEBODYHEIGHT             0x643
// Not an alias of LX_SETTEXTWIDTH: it leads to LxOnSetTextWidthPixels. Guard and route are the
// same, so only the handler sets the two apart.
#define LX_SETTEXTWIDTH1                 0x644
// The five key messages from 0x645 to 0x649 have no guard and go to the pane being edited, each
// with a handler of its own. Refusing them during a field edit would be left to those handlers.
#define LX_CHAR                          0x645
#define LX_KEYDOWN                       0x646
#define LX_SYSCHAR                       0x647
#define LX_SYSKEYDOWN                    0x648
#define LX_SYSKEYUP                      0x649
#define LX_GETCLIPBLOCKS                 0x64A
#define LX_INSERTNATIVEFILE8             0x64B
// Has its own handler, so it is not one of the numbers LxOnLoadFile has to recognise, though it
// stays with the receiving window as the file loads do.
#define LX_LOADNATIVEMEMORY              0x64C
#define LX_RTFEXPORTBODY                 0x64F
#define LX_RTFIMPORTBEGIN                0x650
#define LX_RTFIMPORTEND                  0x651
#define LX_RTFIMPORTEVENT                0x652
#define LX_SENDRULERDATA                 0x653
#define LX_MOVEFIELDEDITOR               0x655
// A wide gap lies before this number: 0x656 to 0x7E3, 398 numbers, have no row and answer 0. The
// four messages from here on have no guard and stay with the receiving window.
#define LX_REPAINTPANES                  0x7E4
#define LX_MOVECARETBY                   0x7E5
#define LX_SETFIELDTABLE                 0x7E6
#define LX_GROWFIELDTABLE                0x7E7

// The list takes a macro X and applies it to each row, so one list can give declarations, table
// entries and a count that cannot drift apart. Each row but the last ends in a backslash; a line
// comment put after a row would swallow the following rows. A user of the list that stringizes the
// name with # gets the text LX_FIND, while a plain use of it expands to 0x4C2, which must equal
// the number written first in the row.
#define LX_MESSAGE_ROWS(X) \
    X(0x414, LX_INSERTTEXTFILE, LXG_NONE, LXR_PANE, 0, LxOnInsertFile) \
    X(0x415, LX_INSERTNATIVEFILE, LXG_NONE, LXR_PANE, 0, LxOnInsertFile) \
    X(0x416, LX_INSERTOEMTEXTFILE, LXG_NONE, LXR_PANE, 0, LxOnInsertFile) \
    X(0x429, LX_SETFIELDDATA, LXG_DOCUMENT, LXR_ALL, 0, LxOnSetFieldData) \
    X(0x42D, LX_GOTODOCEND, LXG_NONE, LXR_PANE, 0, LxOnGotoDocEnd) \
    X(0x42E, LX_GOTODOCSTART, LXG_NONE, LXR_PANE, 0, LxOnGotoDocStart) \
    X(0x42F, LX_NULL42F, LXG_NONE, LXR_PANE, 0, LxOnNull) \
    X(0x432, LX_DELETEFIELD, LXG_DOCUMENT, LXR_PANE, 0, LxOnDeleteField) \
    X(0x433, LX_REMOVETABSTOP, LXG_DOCUMENT, LXR_PANE, 0, LxOnRemoveTabStop) \
    X(0x43C, LX_SETALLLINEENDS, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetAllLineEnds) \
    X(0x43D, LX_RELAYOUT, LXG_NONE, LXR_PANE, 0, LxOnRelayout) \
    X(0x43E, LX_TOGGLEPAGEBREAK, LXG_DOCUMENT, LXR_PANE, 0, LxOnTogglePageBreak) \
    X(0x446, LX_GETALIGNMENT, LXG_NONE, LXR_PANE, 0, LxOnGetAlignment) \
    X(0x447, LX_GETCARETCHARS, LXG_NONE, LXR_PANE, 0, LxOnGetCaretChars) \
    X(0x448, LX_GETCOLORINDEX, LXG_NONE, LXR_PANE, 0, LxOnGetColorIndex) \
    X(0x449, LX_GETCARETPOS, LXG_NONE, LXR_PANE, 0, LxOnGetCaretPos) \
    X(0x44A, LX_GETFONTHANDLE, LXG_NONE, LXR_PANE, 0, LxOnGetFontHandle) \
    X(0x44B, LX_GETINSERTMODE, LXG_NONE, LXR_NONE, 0, LxOnGetInsertMode) \
    X(0x44D, LX_GETLINETEXT, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetLineText) \
    X(0x44E, LX_GETLINECOUNT, LXG_NONE, LXR_PANE, 0, LxOnGetLineCount) \
    X(0x44F, LX_GETFIELDDATA, LXG_READY, LXR_PANE, -1, LxOnGetFieldData) \
    X(0x450, LX_GETFIELDFLAGS, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetFieldFlags) \
    X(0x451, LX_GETTEXTSTYLE, LXG_NONE, LXR_PANE, 0, LxOnGetTextStyle) \
    X(0x452, LX_GETCARETITEMKIND, LXG_NONE, LXR_PANE, 0, LxOnGetCaretItemKind) \
    X(0x453, LX_GETHEADERRECT, LXG_NONE, LXR_NONE, 0, LxOnGetHeaderRect) \
    X(0x454, LX_GETFOOTERRECT, LXG_NONE, LXR_NONE, 0, LxOnGetFooterRect) \
    X(0x455, LX_GETNOTIFYRULERDATA, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyRulerData) \
    X(0x458, LX_GETNOTIFYHANDLE, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyHandle) \
    X(0x45A, LX_GETNOTIFYFIELDWIDTH, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyFieldWidth) \
    X(0x45B, LX_GETVSCROLLDELTA, LXG_NONE, LXR_PANE, 0, LxOnGetVScrollDelta) \
    X(0x45C, LX_GETHSCROLLDELTA, LXG_NONE, LXR_PANE, 0, LxOnGetHScrollDelta) \
    X(0x45D, LX_GETHSCROLLRANGE, LXG_NONE, LXR_PANE, 0, LxOnGetHScrollRange) \
    X(0x45E, LX_GETHSCROLLINFO, LXG_NONE, LXR_PANE, 0, LxOnGetHScrollInfo) \
    X(0x45F, LX_GETVSCROLLRANGE, LXG_NONE, LXR_PANE, 0, LxOnGetVScrollRange) \
    X(0x460, LX_GETVSCROLLINFO, LXG_NONE, LXR_PANE, 0, LxOnGetVScrollInfo) \
    X(0x461, LX_GETNOTIFYTEXT, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyText) \
    X(0x462, LX_GETNOTIFYTEXTLEN, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyTextLen) \
    X(0x463, LX_GETPRINTERDC, LXG_NONE, LXR_NONE, 0, LxOnGetPrinterDC) \
    X(0x464, LX_GETPAGES, LXG_NONE, LXR_NONE, 0, LxOnGetPages) \
    X(0x465, LX_GETFIELDDATALEN, LXG_READY, LXR_PANE, -1, LxOnGetFieldDataLen) \
    X(0x466, LX_GETSELSPAN, LXG_NONE, LXR_PANE, 0, LxOnGetSelSpan) \
    X(0x467, LX_GETSPACING, LXG_NONE, LXR_PANE, 0, LxOnGetSpacing) \
    X(0x468, LX_GETLINETEXTFROMCARET, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetLineTextFromCaret) \
    X(0x469, LX_PRINTNEXTRECORD, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnPrintNextRecord) \
    X(0x46A, LX_GETDOCHEIGHT, LXG_NONE, LXR_PANE, 0, LxOnGetDocHeight) \
    X(0x46B, LX_COPYSELBLOCKS, LXG_DOCUMENT_SELECTION, LXR_PANE, 0, LxOnCopySelBlocks) \
    X(0x46C, LX_GETTEXTWIDTH, LXG_NONE, LXR_NONE, 0, LxOnGetTextWidth) \
    X(0x46E, LX_INSERTPICTUREHANDLE, LXG_DOCUMENT, LXR_PANE, 0, LxOnInsertPictureHandle) \
    X(0x472, LX_INSERTFIELD, LXG_DOCUMENT, LXR_PANE, 0, LxOnInsertField) \
    X(0x475, LX_ADDTABSTOP, LXG_DOCUMENT, LXR_PANE, 0, LxOnAddTabStop) \
    X(0x482, LX_GETLINELENGTH, LXG_NONE, LXR_PANE, 0, LxOnGetLineLength) \
    X(0x483, LX_LOADTEXTFILE, LXG_NONE, LXR_NONE, 0, LxOnLoadFile) \
    X(0x484, LX_LOADNATIVEFILE, LXG_NONE, LXR_NONE, 0, LxOnLoadFile) \
    X(0x485, LX_LOADOEMTEXTFILE, LXG_NONE, LXR_NONE, 0, LxOnLoadFile) \
    X(0x487, LX_LOCKFIELDTEXT, LXG_DOCUMENT, LXR_PANE, 0, LxOnLockFieldText) \
    X(0x48C, LX_GETMODIFIED, LXG_NONE, LXR_NONE, 0, LxOnGetModified) \
    X(0x48D, LX_MOVETABSTOP, LXG_DOCUMENT, LXR_PANE, 0, LxOnMoveTabStop) \
    X(0x48E, LX_MOVEINDENT, LXG_DOCUMENT, LXR_PANE, 0, LxOnMoveIndent) \
    X(0x496, LX_NEWDOCUMENT, LXG_NONE, LXR_NONE, 0, LxOnNewDocument) \
    X(0x497, LX_LOCATEFIELDNARROW, LXG_READY, LXR_PANE, 0, LxOnLocateFieldNarrow) \
    X(0x4A0, LX_PREVIEW, LXG_NONE, LXR_NONE, 0, LxOnPreview) \
    X(0x4A1, LX_PRINT, LXG_NONE, LXR_NONE, 0, LxOnPrint) \
    X(0x4A2, LX_PRINTDRAWRECORD, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnPrintDrawRecord) \
    X(0x4AA, LX_OVERWRITEATCARET, LXG_DOCUMENT, LXR_PANE, 0, LxOnOverwriteAtCaret) \
    X(0x4B8, LX_INSERTTEXTATCARET, LXG_NONE, LXR_PANE, 0, LxOnInsertTextAtCaret) \
    X(0x4BE, LX_SAVETEXTFILE, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x4BF, LX_SAVENATIVEFILE, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x4C0, LX_SAVEOEMTEXTFILE, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x4C2, LX_FIND, LXG_NONE, LXR_PANE, 0, LxOnFind) \
    X(0x4C3, LX_SELECTALL, LXG_NONE, LXR_PANE, 0, LxOnSelectAll) \
    X(0x4C5, LX_SELECTWORD, LXG_NOFIELDEDIT_CARETSHOWN, LXR_PANE, 0, LxOnSelectWord) \
    X(0x4C6, LX_SETALIGNMENT, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnSetAlignment) \
    X(0x4C7, LX_FIELDSCANNARROW, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScanNarrow) \
    X(0x4C8, LX_SETFITFIELDWIDTH, LXG_NOFIELDEDIT_FIELDEDITOR, LXR_PANE, 0, LxOnSetFitFieldWidth) \
    X(0x4C9, LX_GOTOLINE, LXG_NONE, LXR_PANE, 0, LxOnGotoLine) \
    X(0x4CA, LX_SETRETURNSVISIBLE, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetReturnsVisible) \
    X(0x4CC, LX_SETGREYBACKGROUND, LXG_NONE, LXR_ALL, 0, LxOnSetGreyBackground) \
    X(0x4CE, LX_NULL4CE, LXG_NONE, LXR_PANE, 0, LxOnNull) \
    X(0x4CF, LX_SETLEFTMARGIN, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetLeftMargin) \
    X(0x4D1, LX_SETWORDWRAP, LXG_NONE, LXR_ALL, 0, LxOnSetWordWrap) \
    X(0x4D2, LX_SETSPACING, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnSetSpacing) \
    X(0x4D4, LX_SETEDITCURSOR, LXG_NONE, LXR_PANE, 0, LxOnSetEditCursor) \
    X(0x4D5, LX_SETVIEWORIGIN, LXG_DOCUMENT, LXR_ALL, 0, LxOnSetViewOrigin) \
    X(0x4D6, LX_SETFIELDSVISIBLE, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetFieldsVisible) \
    X(0x4D7, LX_SETFIELDNAMESVISIBLE, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetFieldNamesVisible) \
    X(0x4D8, LX_SETFIELDPROPS, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetFieldProps) \
    X(0x4D9, LX_SETHSCROLLOFFSET, LXG_NONE, LXR_PANE, 0, LxOnSetHScrollOffset) \
    X(0x4DA, LX_MOVECARETLINES, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnMoveCaretLines) \
    X(0x4DB, LX_SETSPACESVISIBLE, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetSpacesVisible) \
    X(0x4DC, LX_SETFONTFAMILY, LXG_NONE, LXR_PANE, 0, LxOnSetFontFamily) \
    X(0x4DD, LX_SETPARAFORMAT, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetParaFormat) \
    X(0x4DE, LX_SETTABSVISIBLE, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetTabsVisible) \
    X(0x4DF, LX_SETDEFTABWIDTH, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetDefTabWidth) \
    X(0x4E0, LX_SETTEXTHEIGHT, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetTextHeight) \
    X(0x4E1, LX_SETTEXTWIDTH, LXG_NONE, LXR_ALL, 0, LxOnSetTextWidth) \
    X(0x4E2, LX_SETTOPMARGIN, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetTopMargin) \
    X(0x4E3, LX_SETEXTHSCROLL, LXG_NONE, LXR_PANE, 0, LxOnSetExtHScroll) \
    X(0x4E4, LX_SETEXTVSCROLL, LXG_NONE, LXR_PANE, 0, LxOnSetExtVScroll) \
    X(0x4E5, LX_SETSTATUSWINDOW, LXG_NONE, LXR_PANE, 0, LxOnSetStatusWindow) \
    X(0x4F0, LX_UNLOCKFIELDTEXT, LXG_NOFIELDEDIT, LXR_PANE, 0, LxOnUnlockFieldText) \
    X(0x4F2, LX_SAVENATIVEDEFAULT, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x4F6, LX_GETDEFTABWIDTH, LXG_NONE, LXR_NONE, 0, LxOnGetDefTabWidth) \
    X(0x4F7, LX_SETMARGINS, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetMargins) \
    X(0x4F8, LX_GETMARGINS, LXG_NONE, LXR_NONE, 0, LxOnGetMargins) \
    X(0x4F9, LX_GETPAGESIZE, LXG_NONE, LXR_NONE, 0, LxOnGetPageSize) \
    X(0x4FA, LX_SETTEXTSIZE, LXG_NONE, LXR_ALL, 0, LxOnSetTextSize) \
    X(0x4FB, LX_GETTEXTSIZE, LXG_NONE, LXR_NONE, 0, LxOnGetTextSize) \
    X(0x4FD, LX_COPYSELECTION, LXG_NONE, LXR_PANE, 0, LxOnCopySelection) \
    X(0x4FE, LX_INSERTTEXT, LXG_NONE, LXR_PANE, 0, LxOnInsertText) \
    X(0x500, LX_HASSELECTION, LXG_DOCUMENT, LXR_PANE, 0, LxOnHasSelection) \
    X(0x501, LX_CANPASTE, LXG_DOCUMENT_EDITABLE, LXR_PANE, 0, LxOnCanPaste) \
    X(0x502, LX_GETPRINTOFFSET, LXG_NONE, LXR_NONE, 0, LxOnGetPrintOffset) \
    X(0x503, LX_GETPRINTAREA, LXG_NONE, LXR_NONE, 0, LxOnGetPrintArea) \
    X(0x507, LX_LOADRTFFILE, LXG_NONE, LXR_NONE, 0, LxOnLoadFile) \
    X(0x508, LX_INSERTRTFFILE, LXG_NONE, LXR_PANE, 0, LxOnInsertFile) \
    X(0x509, LX_SAVERTFFILE, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x50A, LX_RETURN1, LXG_NONE, LXR_NONE, 0, LxOnReturn1) \
    X(0x50B, LX_GETFIELDEDITOROPEN, LXG_NONE, LXR_NONE, 0, LxOnGetFieldEditorOpen) \
    X(0x50C, LX_COMMITFIELDEDIT, LXG_NONE, LXR_PANE, 0, LxOnCommitFieldEdit) \
    X(0x50D, LX_SETINVISIBLEFIELDSSHOWN, LXG_NONE, LXR_ALL, 0, LxOnSetInvisibleFieldsShown) \
    X(0x50E, LX_SETMODIFIED, LXG_NONE, LXR_PANE, 0, LxOnSetModified) \
    X(0x50F, LX_SETHIDDENLINESSHOWN, LXG_NONE, LXR_ALL, 0, LxOnSetHiddenLinesShown) \
    X(0x510, LX_SETFIELDPROPS1, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetFieldProps1) \
    X(0x511, LX_SETFIELDPROPS2, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetFieldProps2) \
    X(0x512, LX_FIELDSCANNARROW1, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScanNarrow1) \
    X(0x513, LX_FIELDSCANNARROW2, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScanNarrow2) \
    X(0x515, LX_SETREDRAW, LXG_NONE, LXR_PANE, 0, LxOnSetRedraw) \
    X(0x516, LX_GETPRINTERIC, LXG_NONE, LXR_NONE, 0, LxOnGetPrinterIC) \
    X(0x517, LX_PAGINATE, LXG_DOCUMENT, LXR_NONE, 0, LxOnPaginate) \
    X(0x518, LX_GETWORDWRAP, LXG_NONE, LXR_NONE, 0, LxOnGetWordWrap) \
    X(0x519, LX_GETGREYBACKGROUND, LXG_NONE, LXR_NONE, 0, LxOnGetGreyBackground) \
    X(0x51A, LX_GETFIELDSVISIBLE, LXG_NONE, LXR_NONE, 0, LxOnGetFieldsVisible) \
    X(0x51B, LX_GETTABSVISIBLE, LXG_NONE, LXR_NONE, 0, LxOnGetTabsVisible) \
    X(0x51C, LX_GETRETURNSVISIBLE, LXG_NONE, LXR_NONE, 0, LxOnGetReturnsVisible) \
    X(0x51D, LX_GETSPACESVISIBLE, LXG_NONE, LXR_NONE, 0, LxOnGetSpacesVisible) \
    X(0x51E, LX_GETFIELDNAMESVISIBLE, LXG_NONE, LXR_NONE, 0, LxOnGetFieldNamesVisible) \
    X(0x51F, LX_GETINVISIBLEFIELDSSHOWN, LXG_NONE, LXR_NONE, 0, LxOnGetInvisibleFieldsShown) \
    X(0x520, LX_GETHIDDENLINESSHOWN, LXG_NONE, LXR_NONE, 0, LxOnGetHiddenLinesShown) \
    X(0x521, LX_GETNOTIFYRUNKIND, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyRunKind) \
    X(0x522, LX_GETNOTIFYTEXTLEN2, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyTextLen) \
    X(0x523, LX_GETNOTIFYITEMTYPE, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyItemType) \
    X(0x526, LX_GETDOCINFO, LXG_NONE, LXR_NONE, 0, LxOnGetDocInfo) \
    X(0x527, LX_SETDOCINFO, LXG_NONE, LXR_NONE, 0, LxOnSetDocInfo) \
    X(0x528, LX_GETCHARFORMAT, LXG_NONE, LXR_PANE, 0, LxOnGetCharFormat) \
    X(0x529, LX_GETFONTINDEX, LXG_NONE, LXR_PANE, 0, LxOnGetFontIndex) \
    X(0x52A, LX_SETCHARFORMAT, LXG_NONE, LXR_PANE, 0, LxOnSetCharFormat) \
    X(0x52B, LX_GETCOLOR, LXG_NONE, LXR_PANE, 0, LxOnGetColor) \
    X(0x52C, LX_SETFIELDNAME, LXG_DOCUMENT, LXR_ALL, 0, LxOnSetFieldName) \
    X(0x52E, LX_SETUNIT, LXG_NONE, LXR_ALL, 0, LxOnSetUnit) \
    X(0x52F, LX_GETUNIT, LXG_NONE, LXR_NONE, 0, LxOnGetUnit) \
    X(0x530, LX_ISPREVIEW, LXG_NONE, LXR_NONE, 0, LxOnIsPreview) \
    X(0x531, LX_SETDISPLAYONLY, LXG_NONE, LXR_ALL, 0, LxOnSetDisplayOnly) \
    X(0x532, LX_GETDISPLAYONLY, LXG_NONE, LXR_NONE, 0, LxOnGetDisplayOnly) \
    X(0x533, LX_FILLFIELD, LXG_NONE, LXR_PANE, 0, LxOnFillField) \
    X(0x534, LX_GETPRINTPOS, LXG_NONE, LXR_NONE, 0, LxOnGetPrintPos) \
    X(0x535, LX_OPENLINEAFTERCARET, LXG_NONE, LXR_PANE, 0, LxOnOpenLineAfterCaret) \
    X(0x536, LX_GETPAGEBREAK, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetPageBreak) \
    X(0x537, LX_INSERTTAB, LXG_NONE, LXR_PANE, 0, LxOnInsertTab) \
    X(0x538, LX_PREVIEW2, LXG_NONE, LXR_NONE, 0, LxOnPreview2) \
    X(0x539, LX_SETLINEFLAG1000, LXG_NONE, LXR_PANE, 0, LxOnSetLineFlag1000) \
    X(0x53A, LX_GETLINEFLAG1000, LXG_NONE, LXR_PANE, 0, LxOnGetLineFlag1000) \
    X(0x53B, LX_GETCARETPAGEX, LXG_NONE, LXR_PANE, 0, LxOnGetCaretPageX) \
    X(0x53D, LX_GETNOTIFYWPARAM, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyWParam) \
    X(0x53E, LX_GETNOTIFYLPARAM, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyLParam) \
    X(0x540, LX_GETPAGINATEDPAGES, LXG_NONE, LXR_PANE, 0, LxOnGetPaginatedPages) \
    X(0x541, LX_GETNOTIFYWPARAM2, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyWParam) \
    X(0x543, LX_INSERTFIELDEX, LXG_DOCUMENT, LXR_PANE, 0, LxOnInsertFieldEx) \
    X(0x544, LX_LOCATEFIELD, LXG_READY, LXR_PANE, 0, LxOnLocateField) \
    X(0x545, LX_FIELDSCAN, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScan) \
    X(0x546, LX_FIELDSCAN1, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScan1) \
    X(0x547, LX_FIELDSCAN2, LXG_DOCUMENT, LXR_PANE, 0, LxOnFieldScan2) \
    X(0x548, LX_UNDO, LXG_UNDO, LXR_PANE, 0, LxOnUndo) \
    X(0x549, LX_CANUNDO, LXG_UNDO_NOPREVIEW, LXR_PANE, 0, LxOnCanUndo) \
    X(0x54A, LX_GETUNDOTYPE, LXG_UNDO, LXR_PANE, -1, LxOnGetUndoType) \
    X(0x54B, LX_SETFIELDBACKCOLOR, LXG_NONE, LXR_ALL, 0, LxOnSetFieldBackColor) \
    X(0x54C, LX_GETFIELDBACKCOLOR, LXG_NONE, LXR_NONE, 0, LxOnGetFieldBackColor) \
    X(0x54D, LX_GETPARAHEIGHT, LXG_NONE, LXR_PANE, 0, LxOnGetParaHeight) \
    X(0x54E, LX_GETRANGEHEIGHT, LXG_NONE, LXR_PANE, 0, LxOnGetRangeHeight) \
    X(0x54F, LX_GETFILLCHAR, LXG_NONE, LXR_NONE, 0, LxOnGetFillChar) \
    X(0x550, LX_SETFILLCHAR, LXG_NONE, LXR_ALL, 0, LxOnSetFillChar) \
    X(0x551, LX_SETFITFIELDHEIGHT, LXG_NOFIELDEDIT_FIELDEDITOR, LXR_PANE, 0, LxOnSetFitFieldHeight) \
    X(0x552, LX_GETSELSTART, LXG_SELECTION, LXR_PANE, 0, LxOnGetSelStart) \
    X(0x553, LX_SETFONT, LXG_NONE, LXR_PANE, 0, LxOnSetFont) \
    X(0x554, LX_SETRIGHTBOTTOMMARGINS, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetRightBottomMargins) \
    X(0x555, LX_GETRIGHTBOTTOMMARGINS, LXG_NONE, LXR_NONE, 0, LxOnGetRightBottomMargins) \
    X(0x556, LX_GETFIELDWIDTH, LXG_NONE, LXR_PANE, 0, LxOnGetFieldWidth) \
    X(0x557, LX_SETFIELDWIDTH, LXG_NONE, LXR_PANE, 0, LxOnSetFieldWidth) \
    X(0x558, LX_SETFIELDWIDTHSNARROW, LXG_NONE, LXR_PANE, 0, LxOnSetFieldWidthsNarrow) \
    X(0x559, LX_SETFIELDWIDTHS, LXG_NONE, LXR_PANE, 0, LxOnSetFieldWidths) \
    X(0x55A, LX_DRAGRECT, LXG_NONE, LXR_PANE, 0, LxOnDragRect) \
    X(0x55B, LX_GETFIELDATTRBYTE, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetFieldAttrByte) \
    X(0x55C, LX_SETFIELDATTRBYTE, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetFieldAttrByte) \
    X(0x55D, LX_SETFIELDVIEWFLAG, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetFieldViewFlag) \
    X(0x55E, LX_GETFIELDVIEWFLAG, LXG_NONE, LXR_NONE, 0, LxOnGetFieldViewFlag) \
    X(0x55F, LX_SETBACKBITMAP, LXG_NONE, LXR_PANE, 0, LxOnSetBackBitmap) \
    X(0x560, LX_SETREADONLYCARET, LXG_NONE, LXR_ALL, 0, LxOnSetReadOnlyCaret) \
    X(0x561, LX_GETREADONLYCARET, LXG_NONE, LXR_NONE, 0, LxOnGetReadOnlyCaret) \
    X(0x562, LX_GETNOTIFYEXTRA, LXG_NONE, LXR_PANE, 0, LxOnGetNotifyExtra) \
    X(0x563, LX_GOTOPAGE, LXG_NONE, LXR_NONE, 0, LxOnGotoPage) \
    X(0x564, LX_SETFREESCROLL, LXG_NONE, LXR_ALL, 0, LxOnSetFreeScroll) \
    X(0x565, LX_GETFREESCROLL, LXG_NONE, LXR_NONE, 0, LxOnGetFreeScroll) \
    X(0x567, LX_PUSHVIEWSTATE, LXG_NONE, LXR_ALL, 0, LxOnPushViewState) \
    X(0x568, LX_POPVIEWSTATE, LXG_NONE, LXR_ALL, 0, LxOnPopViewState) \
    X(0x569, LX_GETPAGINATEDPAGES2, LXG_NONE, LXR_PANE, 0, LxOnGetPaginatedPages) \
    X(0x56A, LX_SETPROTECTEDEDITABLE, LXG_NONE, LXR_ALL, 0, LxOnSetProtectedEditable) \
    X(0x56B, LX_GETPROTECTEDEDITABLE, LXG_NONE, LXR_NONE, 0, LxOnGetProtectedEditable) \
    X(0x56C, LX_SETPARAPROTECTED, LXG_NONE, LXR_PANE, 0, LxOnSetParaProtected) \
    X(0x56D, LX_PRINTJOB, LXG_NONE, LXR_NONE, 0, LxOnPrintJob) \
    X(0x56E, LX_SHOWPRINTPAGE, LXG_NONE, LXR_NONE, 0, LxOnShowPrintPage) \
    X(0x56F, LX_GETPARAFORMAT, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetParaFormat) \
    X(0x570, LX_INSERTPICTUREFILE, LXG_DOCUMENT, LXR_PANE, 0, LxOnInsertPictureFile) \
    X(0x575, LX_SETPICTURESIZEMODE, LXG_DOCUMENT, LXR_PANE, 0, LxOnSetPictureSizeMode) \
    X(0x576, LX_GETPICTURESIZEMODE, LXG_DOCUMENT, LXR_PANE, 0, LxOnGetPictureSizeMode) \
    X(0x577, LX_SETLINEFLAG2000, LXG_NONE, LXR_PANE, 0, LxOnSetLineFlag2000) \
    X(0x578, LX_GETLINEFLAG2000, LXG_NONE, LXR_PANE, 0, LxOnGetLineFlag2000) \
    X(0x579, LX_SETOUTPUTFLAG, LXG_NONE, LXR_ALL, 0, LxOnSetOutputFlag) \
    X(0x57A, LX_GETOUTPUTFLAG, LXG_NONE, LXR_NONE, 0, LxOnGetOutputFlag) \
    X(0x57B, LX_SETPARAFLAG2000, LXG_NONE, LXR_PANE, 0, LxOnSetParaFlag2000) \
    X(0x57C, LX_SETCLIENTVIEWFLAG, LXG_NOFIELDEDIT, LXR_ALL, 0, LxOnSetClientViewFlag) \
    X(0x57D, LX_GETCLIENTVIEWFLAG, LXG_NONE, LXR_NONE, 0, LxOnGetClientViewFlag) \
    X(0x57E, LX_GETSAVEVALUE, LXG_NONE, LXR_NONE, 0, LxOnGetSaveValue) \
    X(0x57F, LX_SETCUTONDELETE, LXG_NONE, LXR_ALL, 0, LxOnSetCutOnDelete) \
    X(0x580, LX_GETCUTONDELETE, LXG_NONE, LXR_NONE, 0, LxOnGetCutOnDelete) \
    X(0x581, LX_GETBLOCKUNDO, LXG_NONE, LXR_NONE, 0, LxOnGetBlockUndo) \
    X(0x582, LX_SETSCROLLTIP, LXG_NONE, LXR_ALL, 0, LxOnSetScrollTip) \
    X(0x583, LX_GETSCROLLTIP, LXG_NONE, LXR_NONE, 0, LxOnGetScrollTip) \
    X(0x584, LX_GETFIELDID, LXG_NONE, LXR_PANE, 0, LxOnGetFieldId) \
    X(0x585, LX_GETFIELDCOUNT, LXG_NONE, LXR_PANE, 0, LxOnGetFieldCount) \
    X(0x587, LX_SHOWHEADFOOT, LXG_NONE, LXR_NONE, 0, LxOnShowHeadFoot) \
    X(0x588, LX_INHEADFOOT, LXG_NONE, LXR_NONE, 0, LxOnInHeadFoot) \
    X(0x589, LX_SETACTIVEPANE, LXG_NONE, LXR_NONE, 0, LxOnSetActivePane) \
    X(0x58A, LX_GETACTIVEPANE, LXG_NONE, LXR_NONE, 0, LxOnGetActivePane) \
    X(0x58B, LX_SETPICTUREFRAME, LXG_NONE, LXR_ALL, 0, LxOnSetPictureFrame) \
    X(0x58C, LX_GETPICTUREFRAME, LXG_NONE, LXR_NONE, 0, LxOnGetPictureFrame) \
    X(0x58D, LX_GETHSCROLLORIGIN, LXG_NONE, LXR_NONE, 0, LxOnGetHScrollOrigin) \
    X(0x58E, LX_GETPANES, LXG_NONE, LXR_NONE, 0, LxOnGetPanes) \
    X(0x58F, LX_SETPICTURESIZE, LXG_DOCUMENT, LXR_RELAY, 0, LxOnSetPictureSize) \
    X(0x590, LX_SETPICTUREOFFSET, LXG_DOCUMENT, LXR_RELAY, 0, LxOnSetPictureOffset) \
    X(0x591, LX_GETPICTURESIZE, LXG_DOCUMENT, LXR_RELAY, 0, LxOnGetPictureSize) \
    X(0x592, LX_GETPICTUREOFFSET, LXG_DOCUMENT, LXR_RELAY, 0, LxOnGetPictureOffset) \
    X(0x593, LX_SETUNADJUSTEDFONTS, LXG_NONE, LXR_NONE, 0, LxOnSetUnadjustedFonts) \
    X(0x594, LX_GETUNADJUSTEDFONTS, LXG_NONE, LXR_NONE, 0, LxOnGetUnadjustedFonts) \
    X(0x595, LX_GETFONTEXTRA, LXG_NONE, LXR_NONE, 0, LxOnGetFontExtra) \
    X(0x596, LX_GETSCREENCHARFORMAT, LXG_NONE, LXR_NONE, 0, LxOnGetScreenCharFormat) \
    X(0x597, LX_SETPRINTER, LXG_NONE, LXR_NONE, 0, LxOnSetPrinter) \
    X(0x598, LX_PRINTERCHANGED, LXG_NONE, LXR_NONE, 0, LxOnPrinterChanged) \
    X(0x599, LX_GETPRINTERDEVNAMES, LXG_NONE, LXR_NONE, 0, LxOnGetPrinterDevNames) \
    X(0x5A2, LX_GETLINEENDSPARA, LXG_NONE, LXR_NONE, 0, LxOnGetLineEndsPara) \
    X(0x5A3, LX_GETLINESOFTBREAK, LXG_NONE, LXR_NONE, 0, LxOnGetLineSoftBreak) \
    X(0x5A8, LX_GETUNDODEPTH, LXG_UNDO, LXR_NONE, 0, LxOnGetUndoDepth) \
    X(0x5A9, LX_SETUNDODEPTH, LXG_UNDO, LXR_NONE, 0, LxOnSetUndoDepth) \
    X(0x5AA, LX_CLEARUNDO, LXG_UNDOLIST, LXR_NONE, 0, LxOnClearUndo) \
    X(0x5AB, LX_LAYOUTPARAFORPRINT, LXG_NONE, LXR_NONE, 0, LxOnLayoutParaForPrint) \
    X(0x5AC, LX_RELEASEPRINTERDCS, LXG_NONE, LXR_NONE, 0, LxOnReleasePrinterDCs) \
    X(0x5AD, LX_COPYRTF, LXG_NONE, LXR_PANE, 0, LxOnCopyRtf) \
    X(0x5AE, LX_PASTERTF, LXG_NONE, LXR_PANE, 0, LxOnPasteRtf) \
    X(0x5B6, LX_SETTYPINGREPLACES, LXG_NONE, LXR_NONE, 0, LxOnSetTypingReplaces) \
    X(0x5B7, LX_GETTYPINGREPLACES, LXG_NONE, LXR_NONE, 0, LxOnGetTypingReplaces) \
    X(0x63A, LX_SETOUTPUTDC, LXG_NONE, LXR_PANE, 0, LxOnSetOutputDC) \
    X(0x63B, LX_REPAINTVIEW, LXG_NONE, LXR_PANE, 0, LxOnRepaintView) \
    X(0x63C, LX_GETOUTPUTDC, LXG_NONE, LXR_PANE, 0, LxOnGetOutputDC) \
    X(0x63D, LX_CALCPAGERECT, LXG_NONE, LXR_NONE, 0, LxOnCalcPageRect) \
    X(0x63E, LX_CALCHEADFOOTRECTS, LXG_NONE, LXR_NONE, 0, LxOnCalcHeadFootRects) \
    X(0x63F, LX_GETRUNTEXT, LXG_NONE, LXR_NONE, 0, LxOnGetRunText) \
    X(0x640, LX_PAGINATESTEP, LXG_DOCUMENT, LXR_NONE, 0, LxOnPaginateStep) \
    X(0x641, LX_SAVENATIVEFILE2, LXG_NONE, LXR_NONE, 0, LxOnSaveFile) \
    X(0x642, LX_LOADNATIVEFILE8, LXG_NONE, LXR_NONE, 0, LxOnLoadFile) \
    X(0x643, LX_SETPAGEBODYHEIGHT, LXG_NONE, LXR_NONE, 0, LxOnSetPageBodyHeight) \
    X(0x644, LX_SETTEXTWIDTH1, LXG_NONE, LXR_ALL, 0, LxOnSetTextWidthPixels) \
    X(0x645, LX_CHAR, LXG_NONE, LXR_PANE, 0, LxOnCharFeed) \
    X(0x646, LX_KEYDOWN, LXG_NONE, LXR_PANE, 0, LxOnKeyDownFeed) \
    X(0x647, LX_SYSCHAR, LXG_NONE, LXR_PANE, 0, LxOnSysCharFeed) \
    X(0x648, LX_SYSKEYDOWN, LXG_NONE, LXR_PANE, 0, LxOnSysKeyDownFeed) \
    X(0x649, LX_SYSKEYUP, LXG_NONE, LXR_PANE, 0, LxOnSysKeyUpFeed) \
    X(0x64A, LX_GETCLIPBLOCKS, LXG_NONE, LXR_PANE, 0, LxOnGetClipBlocks) \
    X(0x64B, LX_INSERTNATIVEFILE8, LXG_NONE, LXR_PANE, 0, LxOnInsertFile) \
    X(0x64C, LX_LOADNATIVEMEMORY, LXG_NONE, LXR_NONE, 0, LxOnLoadNativeMemory) \
    X(0x64F, LX_RTFEXPORTBODY, LXG_NONE, LXR_NONE, 0, LxOnRtfExportBody) \
    X(0x650, LX_RTFIMPORTBEGIN, LXG_NONE, LXR_NONE, 0, LxOnRtfImportBegin) \
    X(0x651, LX_RTFIMPORTEND, LXG_NONE, LXR_NONE, 0, LxOnRtfImportEnd) \
    X(0x652, LX_RTFIMPORTEVENT, LXG_NONE, LXR_NONE, 0, LxOnRtfImportEvent) \
    X(0x653, LX_SENDRULERDATA, LXG_NONE, LXR_NONE, 0, LxOnSendRulerData) \
    X(0x655, LX_MOVEFIELDEDITOR, LXG_NONE, LXR_NONE, 0, LxOnMoveFieldEditor) \
    X(0x7E4, LX_REPAINTPANES, LXG_NONE, LXR_NONE, 0, LxOnRepaintPanes) \
    X(0x7E5, LX_MOVECARETBY, LXG_NONE, LXR_NONE, 0, LxOnMoveCaretBy) \
    X(0x7E6, LX_SETFIELDTABLE, LXG_NONE, LXR_NONE, 0, LxOnSetFieldTable) \
    X(0x7E7, LX_GROWFIELDTABLE, LXG_NONE, LXR_NONE, 0, LxOnGrowFieldTable)


// ---------------------------------------------------------------------------
// The dispatcher's view of the rows.
#include <windows.h>
#include <stdint.h>

// Declared only, since the arguments below hold nothing but pointers to them. A handler that
// reaches into a record must include its definition; this header does not bring it in.
struct TextStore;
struct EditInstance;
struct EditSelection;
struct FindState;
struct ResultPair;

// What every handler receives: the message and the instance's records.
struct LxDispatchArgs {
    // The handler gets the whole bundle by const reference, so it cannot replace a pointer here,
    // but the records behind the pointers are not const and may be changed through them.
    HWND window;
    // Needed by handlers that serve several rows. LxOnSaveFile, for one, is reached with six
    // different numbers, and this field says which.
    UINT message;
    // What the two parameters carry depends on the message, as usual in Windows; a handler casts
    // them itself, and the table does not check them.
    WPARAM wParam;
    LPARAM lParam;
    TextStore* store;
    EditInstance* inst;
    EditSelection* selection;
    FindState* find;
    ResultPair* result;
};

// All handlers have this one signature so that a row can hold any of them. One with other
// parameters would fail to compile where a table stores its address.
typedef LRESULT (*LxHandler)(const LxDispatchArgs& args);

// Uses only the last of the six columns; the others are taken because every row passes six
// arguments. The macro is undefined again right after use, which leaves the row list free for
// other expansions.
#define LX_DECLARE_HANDLER(num, name, guard, route, refusal, handler) \
    LRESULT handler(const LxDispatchArgs& args);
// Declares every handler named in the rows. Shared ones, such as LxOnInsertFile with five rows,
// are declared several times over, which C++ allows because the declarations are identical. A
// handler named in a row but defined nowhere fails at link time once its address is used.
LX_MESSAGE_ROWS(LX_DECLARE_HANDLER)
#undef LX_DECLARE_HANDLER

// One row of the table.
struct LxMessageRow {
    // Sixteen bits are enough for 0x7E7. A message number arrives as a UINT, so compare it at full
    // width: cut down to 16 bits, 0x10414 would match LX_INSERTTEXTFILE.
    uint16_t number;
    // Kept as a byte, as the route is, so both enums must stay below 256 values. Convert back to
    // the enum type before passing it on.
    uint8_t guard;     // LxGuard
    uint8_t route;     // LxRoute
    // Signed, so that -1 stays -1 when it is widened to LRESULT, in 64-bit builds too. An unsigned
    // field would come out there as 4294967295.
    int32_t refusal;   // the answer of a refused message
    // Several rows may hold the same pointer, so a handler does not identify its row; the number
    // does.
    LxHandler handler;
    // A plain pointer that the row does not own: it has to point to text that lives as long as the
    // table, such as a string literal.
    const char* name;
};

// The row of a message number, or null when the number has no row.
const LxMessageRow* LxFindMessageRow(UINT message);
// The pane route of any message the editor window receives: the rows' route
// for editor messages, and LXR_PANE for the standard messages that go to the
// pane being edited (text, character input, scrolling, clipboard, redraw,
// font, end of session).
LxRoute LxMessageRoute(UINT message);
// Number of rows in the table.
unsigned LxMessageRowCount();
