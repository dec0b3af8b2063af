// The editor's command numbers by name, and the rule that gives the two selection variants of a
// movement command.
//
// Naming rule: "ec" + the command's caption in the default table with "&" dropped and every word
// capitalised, other punctuation and blanks removed ("Select &All" -> ecSelectAll, "Left-up" ->
// ecLeftUp, "Scroll to begin" -> ecScrollToBegin). A command without a caption is named after
// its description up to the first comma ("Tab key" -> ecTabKey). The three commands that
// the table does not list are named after what they do: ecMoveToPoint (17, Data = the point),
// ecTypeChar (341, Data = the character) and ecInsertString (342, Data = the string).
// The selection variants have no names of their own: SelectVariant(ecLeft) is 101,
// ColumnSelectVariant(ecLeft) 201.
#pragma once

#include <cstdint>

namespace kalvet {

// ---- movement (1-20; each with the variants +kSelectOffset and +kColumnSelectOffset) ----
inline constexpr int32_t ecLeft = 1;
inline constexpr int32_t ecRight = 2;
inline constexpr int32_t ecUp = 3;
inline constexpr int32_t ecDown = 4;
inline constexpr int32_t ecWordLeft = 5;
inline constexpr int32_t ecWordRight = 6;
inline constexpr int32_t ecBeginOfLine = 7;
inline constexpr int32_t ecEndOfLine = 8;
inline constexpr int32_t ecPageUp = 9;
inline constexpr int32_t ecPageDown = 10;
inline constexpr int32_t ecPageLeft = 11;
inline constexpr int32_t ecPageRight = 12;
inline constexpr int32_t ecTopOfPage = 13;
inline constexpr int32_t ecBottomOfPage = 14;
inline constexpr int32_t ecBeginOfText = 15;
inline constexpr int32_t ecEndOfText = 16;
inline constexpr int32_t ecMoveToPoint = 17;
inline constexpr int32_t ecFirstChar = 18;
inline constexpr int32_t ecLastChar = 19;
inline constexpr int32_t ecLeftUp = 20;

// Command + kSelectOffset moves extending a normal selection, + kColumnSelectOffset extending a
// column selection.
inline constexpr int32_t kSelectOffset = 100;
inline constexpr int32_t kColumnSelectOffset = 200;
inline constexpr int32_t kFirstMoveCommand = ecLeft;
inline constexpr int32_t kLastMoveCommand = ecLeftUp;

[[nodiscard]] constexpr bool IsMoveCommand(int32_t command) {
    return command >= kFirstMoveCommand && command <= kLastMoveCommand;
}
[[nodiscard]] constexpr int32_t SelectVariant(int32_t move) {
    return move + kSelectOffset;
}
[[nodiscard]] constexpr int32_t ColumnSelectVariant(int32_t move) {
    return move + kColumnSelectOffset;
}
[[nodiscard]] constexpr bool IsSelectVariant(int32_t command) {
    return IsMoveCommand(command - kSelectOffset);
}
[[nodiscard]] constexpr bool IsColumnSelectVariant(int32_t command) {
    return IsMoveCommand(command - kColumnSelectOffset);
}
// The movement of a command or of one of its variants; 0 for any other command.
[[nodiscard]] constexpr int32_t BaseMoveCommand(int32_t command) {
    if (IsColumnSelectVariant(command)) return command - kColumnSelectOffset;
    if (IsSelectVariant(command)) return command - kSelectOffset;
    return IsMoveCommand(command) ? command : 0;
}

// ---- clipboard, undo, selection (301-308) ----
inline constexpr int32_t ecCopy = 301;
inline constexpr int32_t ecCut = 302;
inline constexpr int32_t ecPaste = 303;
inline constexpr int32_t ecUndo = 304;
inline constexpr int32_t ecRedo = 305;
inline constexpr int32_t ecSelectAll = 306;
inline constexpr int32_t ecDelete = 307;
inline constexpr int32_t ecCopyAsRTF = 308;

// ---- scrolling (311-322) ----
inline constexpr int32_t ecScrollUp = 311;
inline constexpr int32_t ecScrollDown = 312;
inline constexpr int32_t ecScrollLeft = 313;
inline constexpr int32_t ecScrollRight = 314;
inline constexpr int32_t ecScrollPageUp = 315;
inline constexpr int32_t ecScrollPageDown = 316;
inline constexpr int32_t ecScrollPageLeft = 317;
inline constexpr int32_t ecScrollPageRight = 318;
inline constexpr int32_t ecScrollToBegin = 319;
inline constexpr int32_t ecScrollToEnd = 320;
inline constexpr int32_t ecScrollToLeft = 321;
inline constexpr int32_t ecScrollToRight = 322;

// ---- deleting and breaking lines (331-342) ----
inline constexpr int32_t ecBackDeleteChar = 331;
inline constexpr int32_t ecDeleteChar = 332;
inline constexpr int32_t ecDeleteWord = 333;
inline constexpr int32_t ecBackDeleteWord = 334;
inline constexpr int32_t ecDeleteToLineBegin = 335;
inline constexpr int32_t ecDeleteToLineEnd = 336;
inline constexpr int32_t ecDeleteLine = 337;
inline constexpr int32_t ecClearAll = 338;
inline constexpr int32_t ecNewLine = 339;
inline constexpr int32_t ecBreakLineAtCurrentPosition = 340;
inline constexpr int32_t ecTypeChar = 341;
inline constexpr int32_t ecInsertString = 342;

// ---- indentation and tabs (350-353) ----
inline constexpr int32_t ecIndent = 350;
inline constexpr int32_t ecUnindent = 351;
inline constexpr int32_t ecTabKey = 352;
inline constexpr int32_t ecInsertTabChar = 353;

// ---- case conversion (360-368) ----
inline constexpr int32_t ecWordUpperCase = 360;
inline constexpr int32_t ecWordLowerCase = 361;
inline constexpr int32_t ecWordToggleCase = 362;
inline constexpr int32_t ecWordTitleCase = 363;
inline constexpr int32_t ecSelectionUpperCase = 365;
inline constexpr int32_t ecSelectionLowerCase = 366;
inline constexpr int32_t ecSelectionToggleCase = 367;
inline constexpr int32_t ecSelectionTitleCase = 368;

// ---- insert mode and selection mode (371-376) ----
inline constexpr int32_t ecInsertMode = 371;
inline constexpr int32_t ecOverwriteMode = 372;
inline constexpr int32_t ecToggleInsertMode = 373;
inline constexpr int32_t ecNormalSelection = 374;
inline constexpr int32_t ecColumnSelection = 375;
inline constexpr int32_t ecLineSelection = 376;

// ---- bookmarks (401-420), markers and brackets (430-433) ----
inline constexpr int32_t ecGotoBookmark0 = 401;
inline constexpr int32_t ecGotoBookmark1 = 402;
inline constexpr int32_t ecGotoBookmark2 = 403;
inline constexpr int32_t ecGotoBookmark3 = 404;
inline constexpr int32_t ecGotoBookmark4 = 405;
inline constexpr int32_t ecGotoBookmark5 = 406;
inline constexpr int32_t ecGotoBookmark6 = 407;
inline constexpr int32_t ecGotoBookmark7 = 408;
inline constexpr int32_t ecGotoBookmark8 = 409;
inline constexpr int32_t ecGotoBookmark9 = 410;
inline constexpr int32_t ecToggleBookmark0 = 411;
inline constexpr int32_t ecToggleBookmark1 = 412;
inline constexpr int32_t ecToggleBookmark2 = 413;
inline constexpr int32_t ecToggleBookmark3 = 414;
inline constexpr int32_t ecToggleBookmark4 = 415;
inline constexpr int32_t ecToggleBookmark5 = 416;
inline constexpr int32_t ecToggleBookmark6 = 417;
inline constexpr int32_t ecToggleBookmark7 = 418;
inline constexpr int32_t ecToggleBookmark8 = 419;
inline constexpr int32_t ecToggleBookmark9 = 420;
inline constexpr int32_t ecDropMarker = 430;
inline constexpr int32_t ecCollectMarker = 431;
inline constexpr int32_t ecSwapMarker = 432;
inline constexpr int32_t ecJumpToMatchingBracket = 433;

// ---- folding (520-526), hidden characters (530), incremental search (550) ----
inline constexpr int32_t ecToggleCollapse = 520;
inline constexpr int32_t ecCollapse = 521;
inline constexpr int32_t ecExpand = 522;
inline constexpr int32_t ecFullCollapse = 523;
inline constexpr int32_t ecFullExpand = 524;
inline constexpr int32_t ecCollapseSelection = 525;
inline constexpr int32_t ecToggleCollapseNearest = 526;
inline constexpr int32_t ecShowNonPrinted = 530;
inline constexpr int32_t ecIncrementalSearch = 550;

} // namespace kalvet
