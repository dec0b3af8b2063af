// Value types of the editor model: options, selection and tab modes, the tab list, markers, search
// marks and the data that commands carry.
#pragma once

#include "platform/graphics.h"
#include "settings/properties.h"
#include "text/line_store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kalvet {

// Behaviour switches of the editor; the member's ordinal is its bit in Options.
enum TSyntaxMemoOption : uint8_t {
    soOverwriteBlocks,
    soPersistentBlocks,
    soEnableBlockSel,
    soDoubleClickLine,
    soKeepCaretInText,
    soCopyAsRTF,
    soHideSelection,
    soHideDynamic,
    soAutoIndentMode,
    soBackUnindent,
    soGroupUndo,
    soGroupRedo,
    soFixedLineHeight,
    soDragText,
    soCallapseEmptyLines,
    soAutoSelect,
    soKeepTrailingBlanks,
    soFloatMarkers,
    soUndoAfterSave,
    soDisableSelection,
    soAlwaysShowCaret,
    soDrawCurLineFocus,
    soHideCursorOnType,
    soScrollLastLine,
    soGreedySelect,
    soKeepSelMode,
    soSmartCaret,
    soBreakOnRightMargin,
    soOptimalFill,
};
using TSyntaxMemoOptions = uint32_t;
[[nodiscard]] constexpr TSyntaxMemoOptions OptionBit(TSyntaxMemoOption o) {
    return 1u << o;
}
// The published default of Options (8398789).
inline constexpr TSyntaxMemoOptions kDefaultMemoOptions =
    OptionBit(soOverwriteBlocks) | OptionBit(soEnableBlockSel) | OptionBit(soHideSelection) |
    OptionBit(soHideDynamic) | OptionBit(soAutoIndentMode) | OptionBit(soBackUnindent) |
    OptionBit(soGroupUndo) | OptionBit(soDragText) | OptionBit(soScrollLastLine);
static_assert(kDefaultMemoOptions == 8398789);
extern const TEnumInfo kSyntaxMemoOptionInfo;

enum TSyntSelectionMode : uint8_t { msNone, msNormal, msColumn, msLine };
extern const TEnumInfo kSelectionModeInfo;

enum TTabMode : uint8_t { tmTabChar, tmSpaces, tmDialog, tmSmartTab };
extern const TEnumInfo kTabModeInfo;

enum TIncSearchState : uint8_t { isStop, isStart, isStrChange };

// Column blocks are TRect values (platform/graphics.h) with inclusive Left/Top, exclusive
// Right and inclusive Bottom (visual columns and line indexes).

// Free space right of the text ends somewhere: the caret goes no further, and nothing that
// pads to a column (a tab in spaces, an indent) reaches past it, so that a column millions
// out cannot make the padding exhaust memory.
constexpr int32_t kMaxFreeColumn = 1 << 20;

// Ascending distinct tab-stop columns.
class TTabList final : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    [[nodiscard]] const std::vector<int32_t>& Stops() const { return FStops; }
    // Throws EPropertyError "Duplicate tab position" for a stop that exists.
    void Add(int32_t stop);
    void Clear() { FStops.clear(); }
    // The first stop greater than column; past the last stop they continue with the step
    // between the last two (or the last stop itself when there is one); at most INT32_MAX.
    [[nodiscard]] int32_t NextTabStop(int32_t column) const;
    // The column after character c shown at column: the next stop for a tab, else one more.
    [[nodiscard]] int32_t Step(int32_t column, char c) const {
        return c == '\t' ? NextTabStop(column) : column + 1;
    }
    [[nodiscard]] std::string AsString() const;
    // Every maximal run of digits is one stop; throws on a duplicate (stops read so far stay).
    void SetAsString(std::string_view text);

    std::function<void()> OnChange;

private:
    std::vector<int32_t> FStops{4};
};

// Visual column of character index x of a line (tabs expanded); fast over tab-free text.
[[nodiscard]] int32_t VisualColumn(std::string_view line, int32_t x, const TTabList& tabs);

// A navigation marker: scroll position and caret when dropped; Offset follows the text.
struct TMarker {
    int32_t ScrollPosX = 0;
    int32_t TopLine = 0;
    TPoint CaretPos;
    int32_t Offset = 0;
};

// A highlighted match.
struct TSearchMark {
    int32_t StartPos = 0;
    int32_t Size = 0;
};

// Data of a command: a character (341), a string (342) or a point (17, 430).
using TCommandData = std::variant<std::monostate, char, std::string, TPoint>;

// Offset rule of text changes: P stays when P <= pos, else max(pos, P + count).
[[nodiscard]] constexpr int32_t ShiftOffset(int32_t p, int32_t pos, int32_t count) {
    return p <= pos ? p : (p + count > pos ? p + count : pos);
}

} // namespace kalvet
