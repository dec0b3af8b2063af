// TSyntMemoStrings: the text of one editor as one 8-bit buffer plus an index of line
// starts, with string-list and offset operations and the four file encodings.
#pragma once

#include "text/undo_history.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// A caret position: X the zero-based character index in line Y (zero-based).
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Index errors of the string list ("List index out of bounds (%d)") and of Insert
// ("Index %d is out of range").
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A file could not be opened, created or written; the message names the file.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a regular file of at most the longest text and its encoding mark; anything
// else (a folder, a device, a pipe) is refused with EFileError, as is a file that cannot be
// opened or read. RoomToGrow: capacity for an eighth more, for bytes that become an edited
// text (typing then moves the text after the caret, instead of copying the whole of it).
[[nodiscard]] std::string ReadWholeFile(const std::string& FileName, bool RoomToGrow = false);

// One change of a batch: Count characters at Pos replaced by Text.
struct TTextEdit {
    int32_t Pos = 0;
    int32_t Count = 0;
    std::string Text;
};

class TSyntMemoStrings;
using TTextChangedEvent =
    std::function<void(TSyntMemoStrings& Sender, int32_t Pos, int32_t Count, int32_t LineChange)>;

// File encodings (TextFormat) and line-break conversions on saving (LineBreakFormat).
// tfUtf8NoMark: UTF-8 read from a file without a byte-order mark and written back without one.
enum : uint8_t { tfAnsi = 0, tfUnicode = 1, tfSwappedUnicode = 2, tfUtf8 = 3, tfUtf8NoMark = 4 };
enum : uint8_t { lbAsIs = 0, lbCrLf = 1, lbCr = 2, lbLf = 3 };

class TSyntMemoStrings {
public:
    TSyntMemoStrings() = default;
    TSyntMemoStrings(const TSyntMemoStrings&) = delete;
    TSyntMemoStrings& operator=(const TSyntMemoStrings&) = delete;

    // Called after every change, once text and index agree. Pos -1: whole text replaced.
    TTextChangedEvent OnLinesChanged;

    [[nodiscard]] uint8_t TextFormat() const { return FTextFormat; }
    void SetTextFormat(uint8_t value) { FTextFormat = value; }
    [[nodiscard]] uint8_t LineBreakFormat() const { return FLineBreakFormat; }
    void SetLineBreakFormat(uint8_t value) { FLineBreakFormat = value; }
    // Characters replaced (best fit or '?') or ill-formed sequences met by the last load.
    [[nodiscard]] int64_t LossyCount() const { return FLossyCount; }
    // When set, a file without a mark whose bytes are well-formed UTF-8 with multi-byte
    // characters loads as tfUtf8NoMark; otherwise such a file is ANSI like any other.
    bool DetectUtf8WithoutMark = false;

    // String-list operations.
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(FLineStarts.size()); }
    [[nodiscard]] std::string Get(int32_t Index) const;
    void Put(int32_t Index, std::string_view S);
    void Insert(int32_t Index, std::string_view S);
    void Add(std::string_view S) { Insert(Count(), S); }
    void Delete(int32_t Index);
    void Clear();
    [[nodiscard]] const std::string& Text() const { return FText; }
    void SetText(std::string S);
    void AddStrings(const std::vector<std::string>& Strings);

    // Loading and saving. Loading never fails on content; saving replaces the target
    // only once the new content is completely on disk.
    void LoadFromStream(std::istream& Stream);
    void LoadFromBytes(std::string Bytes);
    void SaveToStream(std::ostream& Stream) const;
    [[nodiscard]] std::string SaveToBytes() const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    // The "Strings" list of form resources: each line's content as UTF-8.
    [[nodiscard]] std::vector<std::string> WriteStringsProperty() const;
    void ReadStringsProperty(const std::vector<std::string>& Items);

    // Text and index operations; offsets are zero-based, out-of-range values clamp.
    [[nodiscard]] int32_t TextLength() const { return static_cast<int32_t>(FText.size()); }
    [[nodiscard]] char CharAt(int32_t Offset) const;
    [[nodiscard]] std::string CopyRange(int32_t Offset, int32_t Count) const;
    [[nodiscard]] const char* TextBuffer() const { return FText.data(); }
    [[nodiscard]] int32_t LineStart(int32_t Index) const;
    [[nodiscard]] int32_t LineSpan(int32_t Index) const;
    [[nodiscard]] int32_t LineLength(int32_t Index) const;
    // The characters of a line without its break, valid until the next change; empty
    // outside the lines.
    [[nodiscard]] std::string_view Line(int32_t Index) const {
        return std::string_view(FText).substr(size_t(LineStart(Index)), size_t(LineLength(Index)));
    }
    [[nodiscard]] bool EndsWithoutBreak() const;
    [[nodiscard]] bool IsBlankLine(int32_t Index) const;
    [[nodiscard]] int32_t PosToOffset(TPoint Pos) const;
    [[nodiscard]] TPoint OffsetToPos(int32_t Offset) const;
    void InsertAt(int32_t Offset, std::string_view S);
    void DeleteAt(int32_t Offset, int32_t Count);
    // Applies edits listed from the highest position down, as if one after another, in one
    // pass over the text (many edits of a large text cost one copy, not one each). Each
    // edit must end at or before the start of the edit listed before it; std::invalid_argument
    // otherwise. Listeners hear the edits from the lowest up, as if applied in that order
    // (positions moved by the edits below): each its deletion, then its insertion.
    void ApplyEdits(const std::vector<TTextEdit>& Edits);
    void RebuildLineIndex();

    [[nodiscard]] const std::vector<int32_t>& LineStarts() const { return FLineStarts; }
    // Structural invariant: starts strictly increase inside the text and begin at 0.
    [[nodiscard]] bool IndexIsConsistent() const;

    // The undo history of this text; the editing layer fills and uses it.
    [[nodiscard]] TUndoHistory& UndoHistory() { return FUndoHistory; }
    [[nodiscard]] const TUndoHistory& UndoHistory() const { return FUndoHistory; }

private:
    void Notify(int32_t Pos, int32_t Count, int32_t LineChange);
    void CheckIndex(int32_t Index) const;
    void DetectLineBreakFormat();

    // Zero-based offsets of line starts; strictly increasing, first 0 when non-empty.
    std::vector<int32_t> FLineStarts;
    uint8_t FTextFormat = tfAnsi;
    uint8_t FLineBreakFormat = lbAsIs;
    int64_t FLossyCount = 0;
    std::string FText;
    TUndoHistory FUndoHistory;
};

// Line starts of S by a full scan: a break at the very end adds no empty line.
void ScanLineStarts(std::string_view S, std::vector<int32_t>& Result);

} // namespace kalvet
