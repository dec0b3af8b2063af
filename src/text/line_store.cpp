// Line store: buffer and line index maintenance, encodings and atomic saving.
#include "text/line_store.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalvet {

namespace {

// Line starts, positions and counts are held as int32_t, so the casts from size_t in this file
// rely on the text staying within this length. Arithmetic that may pass it is done in int64_t
// before the comparison.
constexpr int64_t kMaxTextLength = std::numeric_limits<int32_t>::max();

// Calls fn(i) for every i where S[i] is CR or LF, in ascending order. Breaks are
// rare, so whole 16-byte blocks without one are skipped.
template <typename Fn>
void ForEachBreakChar(std::string_view S, Fn&& fn) {
    // Both characters of a CR LF pair are reported separately; deciding that they form one break
    // is left to the callback, as in ScanLineStarts.
    const char* p = S.data();
    const size_t n = S.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // The bound keeps each 16-byte load inside S, and the unaligned load lets S begin at any
    // address. What remains, at most 15 bytes, goes to the plain loop below, which handles the
    // whole of S where SSE2 is not available.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        // Bit k of mask stands for byte i + k. Taking the lowest set bit and then clearing it
        // keeps the calls in ascending order: with CR at byte 3 and LF at byte 4, mask is 0x18, so
        // fn gets i + 3, mask becomes 0x10, and fn gets i + 4.
        while (mask) {
            fn(i + static_cast<size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n') fn(i);
}

// Counts characters, not breaks, so CR LF counts as two. That makes the result an upper bound for
// the number of breaks, which is enough for reserving memory.
size_t CountBreakChars(std::string_view S) {
    size_t count = 0;
    ForEachBreakChar(S, [&](size_t) { ++count; });
    return count;
}

// Writes the code-page text as UTF-16 units in the given byte order.
void AppendUtf16(std::string& out, std::string_view text, bool bigEndian) {
    // Appends after whatever out already holds, which is how SaveToBytes keeps the byte-order mark
    // in front. Each code-page byte becomes exactly one 16-bit unit, so the final size is known
    // before the loop.
    const size_t base = out.size();
    out.resize(base + 2 * text.size());
    char* w = out.data() + base;
    for (char ch : text) {
        // The cast to uint8_t matters where char is signed: a byte of 0x80 or above would
        // otherwise become a negative table index.
        const char16_t u = codepage::kToUnicode[static_cast<uint8_t>(ch)];
        const auto lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        *w++ = bigEndian ? hi : lo;
        *w++ = bigEndian ? lo : hi;
    }
}

// Decodes UTF-16 units in place into code-page bytes; returns the new length.
size_t DecodeUtf16InPlace(char* data, size_t size, bool bigEndian, int64_t& lost) {
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    const size_t units = size / 2;
    if (size % 2) ++lost; // an odd last byte is dropped: the text is not the file's whole
    // Each unit of two bytes yields one byte, so w never passes k while reading is at 2 * k or
    // beyond. Writing into the same buffer therefore cannot overwrite input that has yet to be
    // read.
    size_t w = 0;
    for (size_t k = 0; k < units; ++k) {
        const auto a = in[2 * k], b = in[2 * k + 1];
        const char16_t u = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
        if (u < 0x80) {
            data[w++] = static_cast<char>(u);
            continue;
        }
        // A high surrogate followed by a low one uses up both units but writes a single byte, so
        // one character does not turn into two replacements. A high surrogate without its partner
        // is converted alone, and the unit after it is read normally.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const auto c = in[2 * k + 2], d = in[2 * k + 3];
            const char16_t low = bigEndian ? char16_t(c << 8 | d) : char16_t(d << 8 | c);
            if (low >= 0xDC00 && low <= 0xDFFF) ++k; // one character beyond the plane
        }
        bool exact = false;
        data[w++] = static_cast<char>(codepage::FromUnicode(u, &exact));
        if (!exact) ++lost;
    }
    return w;
}

} // namespace

// Example: "a\r\nb\rc\n" gives {0, 3, 5}. The CR at 1 is skipped because LF follows, the LF at 2
// starts a line at 3, the CR at 4 starts one at 5, and the LF at 6 is the last character and
// starts none. An empty S gives no lines at all, not one empty line.
void ScanLineStarts(std::string_view S, std::vector<int32_t>& Result) {
    Result.clear();
    if (S.empty()) return;
    Result.reserve(CountBreakChars(S) + 1);
    Result.push_back(0);
    const size_t n = S.size();
    ForEachBreakChar(S, [&](size_t i) {
        // A CR directly followed by LF ends its break at the LF.
        if (S[i] == '\r' && i + 1 < n && S[i + 1] == '\n') return;
        // The test leaves out a start equal to the length of S. InsertAt and ApplyEdits need to
        // know about such a final break and check the last character themselves.
        if (i + 1 < n) Result.push_back(static_cast<int32_t>(i + 1));
    });
}

// ---- string-list operations ----

void TSyntMemoStrings::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string TSyntMemoStrings::Get(int32_t Index) const {
    CheckIndex(Index);
    return FText.substr(static_cast<size_t>(LineStart(Index)),
                        static_cast<size_t>(LineLength(Index)));
}

// Only the content is replaced and the line's own break stays, so the neighbouring lines are not
// joined. Listeners get two notices, the deletion and then the insertion, and see the line empty
// in between.
void TSyntMemoStrings::Put(int32_t Index, std::string_view S) {
    CheckIndex(Index);
    const int32_t start = LineStart(Index);
    DeleteAt(start, LineLength(Index));
    InsertAt(start, S);
}

// Index may equal Count(), which appends. How the new line is separated depends on the place:
// before an existing line the break follows S, after an unterminated last line it precedes S, and
// in an empty list S goes in without a break.
void TSyntMemoStrings::Insert(int32_t Index, std::string_view S) {
    const int32_t count = Count();
    if (Index < 0 || Index > count)
        throw EListError("Index " + std::to_string(Index) + " is out of range");
    if (Index < count) {
        std::string line(S);
        line += "\r\n";
        InsertAt(LineStart(Index), line);
    } else if (count == 0) {
        InsertAt(0, S);
    } else if (EndsWithoutBreak()) {
        std::string line = "\r\n";
        line += S;
        InsertAt(TextLength(), line);
    } else {
        // Appended after the final break; breaks inside S start lines of their own.
        const int32_t oldLength = TextLength();
        // This branch updates text and index itself instead of calling InsertAt. The new line
        // begins at the old end of the text, and starts found within S are moved by that offset; k
        // begins at 1 because the start at 0 is the one already pushed.
        FText.append(S);
        FText += "\r\n";
        std::vector<int32_t> starts;
        ScanLineStarts(S, starts);
        FLineStarts.push_back(oldLength);
        for (size_t k = 1; k < starts.size(); ++k) FLineStarts.push_back(oldLength + starts[k]);
        Notify(oldLength, static_cast<int32_t>(S.size()) + 2,
               static_cast<int32_t>(FLineStarts.size()) - count);
    }
}

void TSyntMemoStrings::Delete(int32_t Index) {
    CheckIndex(Index);
    // LineSpan includes the break, so the following line moves up into this place. LineLength here
    // would leave an empty line behind.
    DeleteAt(LineStart(Index), LineSpan(Index));
}

void TSyntMemoStrings::Clear() {
    FText.clear();
    FLineStarts.clear();
    Notify(-1, 0, 0);
}

// The length is checked before anything is changed, so a text that is too long leaves the old one
// and its index as they were. The text and line-break formats are not touched.
void TSyntMemoStrings::SetText(std::string S) {
    if (static_cast<int64_t>(S.size()) > kMaxTextLength)
        throw EListError("Text too long (" + std::to_string(S.size()) + " characters)");
    FText = std::move(S);
    RebuildLineIndex();
    Notify(-1, 0, 0);
}

void TSyntMemoStrings::AddStrings(const std::vector<std::string>& Strings) {
    if (Strings.empty()) return;
    const int32_t oldLength = TextLength(), oldCount = Count();
    // EndsWithoutBreak is also true for an empty list, hence the separate count test; without it a
    // first batch would begin with an empty line.
    if (oldCount > 0 && EndsWithoutBreak()) FText += "\r\n";
    for (const std::string& s : Strings) {
        FText += s;
        FText += "\r\n";
    }
    // One scan after the whole batch replaces an index update for each string, and listeners get a
    // single notice. Its length includes a break added to finish the former last line.
    RebuildLineIndex();
    Notify(oldLength, TextLength() - oldLength, Count() - oldCount);
}

// ---- offset operations ----

char TSyntMemoStrings::CharAt(int32_t Offset) const {
    return Offset >= 0 && Offset < TextLength() ? FText[static_cast<size_t>(Offset)] : '\0';
}

std::string TSyntMemoStrings::CopyRange(int32_t Offset, int32_t Count) const {
    Offset = std::clamp(Offset, 0, TextLength());
    // Offset is clamped first, so the remaining length cannot be negative. Comparing Count with
    // that remainder also avoids computing Offset + Count, which could overflow for a large Count.
    Count = std::clamp(Count, 0, TextLength() - Offset);
    return FText.substr(static_cast<size_t>(Offset), static_cast<size_t>(Count));
}

int32_t TSyntMemoStrings::LineStart(int32_t Index) const {
    if (Index < 0) return 0;
    // The index after the last line gives the end of the text. LineSpan depends on this to measure
    // the last line as the difference of two starts, like any other line.
    if (Index >= Count()) return TextLength();
    return FLineStarts[static_cast<size_t>(Index)];
}

int32_t TSyntMemoStrings::LineSpan(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return 0;
    return LineStart(Index + 1) - LineStart(Index);
}

// Walks back from the end of the span over its break characters, so one loop covers CR, LF, CR LF
// and an unterminated line. An index outside the lines has span 0 and therefore length 0.
int32_t TSyntMemoStrings::LineLength(int32_t Index) const {
    const int32_t start = LineStart(Index);
    int32_t end = start + LineSpan(Index);
    while (end > start && IsLineBreakChar(FText[static_cast<size_t>(end - 1)])) --end;
    return end - start;
}

// An unterminated last line has equal length and span. A list without lines also gives true, so
// callers that would add a separating break must look at Count() as well.
bool TSyntMemoStrings::EndsWithoutBreak() const {
    const int32_t last = Count() - 1;
    return last < 0 || LineLength(last) == LineSpan(last);
}

// An empty line counts as blank, and so does an index outside the lines, because the loop then has
// nothing to examine.
bool TSyntMemoStrings::IsBlankLine(int32_t Index) const {
    const int32_t start = LineStart(Index), len = LineLength(Index);
    for (int32_t i = start; i < start + len; ++i) {
        const char c = FText[static_cast<size_t>(i)];
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

int32_t TSyntMemoStrings::PosToOffset(TPoint Pos) const {
    if (Pos.Y >= Count()) return TextLength();
    if (Pos.Y < 0) return 0;
    // X is limited to the content, so a position beyond the line's end lands before its break and
    // never inside or after it.
    return LineStart(Pos.Y) + std::clamp(Pos.X, 0, LineLength(Pos.Y));
}

// The line is the last one whose start is not above Offset. In "ab\r\ncd" with starts {0, 4},
// offset 3 lies between CR and LF: upper_bound stops at 4, the line is 0, and X is cut from 3 to
// 2. Offsets past the end give the end of the last line's content.
TPoint TSyntMemoStrings::OffsetToPos(int32_t Offset) const {
    if (Offset <= 0 || FLineStarts.empty()) return {0, 0};
    const auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset);
    const auto line = static_cast<int32_t>(it - FLineStarts.begin()) - 1;
    return {std::min(Offset - LineStart(line), LineLength(line)), line};
}

void TSyntMemoStrings::InsertAt(int32_t Offset, std::string_view S) {
    if (static_cast<int64_t>(FText.size()) + static_cast<int64_t>(S.size()) > kMaxTextLength)
        throw EListError("Text too long (" + std::to_string(FText.size() + S.size()) +
                         " characters)");
    const int32_t oldCount = Count();
    const auto len = static_cast<int32_t>(S.size());
    // The end of a text whose last line is terminated has no line of its own, so the
    // normalisation below would move an insertion there in front of the final break. Such
    // an insertion starts a new line after the break instead.
    if (Offset >= TextLength() && !FLineStarts.empty() && FLineStarts.back() < TextLength() &&
        IsLineBreakChar(FText.back()) && len > 0) {
        // Example: "ab\r\n" has starts {0}; inserting "cd" at 4 appends it and gives {0, 4}. The
        // start P must be added here because the scan of a text with a final break had left it
        // out.
        const int32_t P = TextLength();
        FText.append(S);
        std::vector<int32_t> rel;
        ScanLineStarts(S, rel);
        FLineStarts.push_back(P);
        for (size_t k = 1; k < rel.size(); ++k) FLineStarts.push_back(P + rel[k]);
        // Text that itself ends in a break gets one more start, equal to the new text length: the
        // empty line on which a caret can stand after the break. A full scan would not list it.
        if (IsLineBreakChar(S.back())) FLineStarts.push_back(P + len);
        Notify(P, len, Count() - oldCount);
        return;
    }
    const TPoint pos = OffsetToPos(Offset);
    // Going through a position and back normalises the offset: one between CR and LF moves in
    // front of the pair, so an insertion cannot split it. Listeners are told P, which may differ
    // from the offset passed in.
    const int32_t P = PosToOffset(pos);
    FText.insert(static_cast<size_t>(P), S);
    if (FLineStarts.empty()) {
        RebuildLineIndex();
    } else {
        std::vector<int32_t> rel;
        ScanLineStarts(S, rel);
        const bool endsWithBreak = len > 0 && IsLineBreakChar(S.back());
        // Starts to add: one for each break inside S, plus one for a break at its end. For
        // "x\r\ny" put at 1 into "ab\r\ncd", rel is {0, 3} and added is 1; the old start 4 moves
        // to 8, and 1 + 3 = 4 goes in before it, giving {0, 4, 8}.
        const size_t added = (rel.empty() ? 0 : rel.size() - 1) + (endsWithBreak ? 1 : 0);
        const auto after = static_cast<size_t>(pos.Y) + 1;
        // Later starts are moved before the new entries go in, so the new ones, already computed
        // for the new text, are not shifted a second time.
        for (size_t k = after; k < FLineStarts.size(); ++k) FLineStarts[k] += len;
        if (added) {
            FLineStarts.insert(FLineStarts.begin() + static_cast<std::ptrdiff_t>(after), added, 0);
            size_t w = after;
            for (size_t k = 1; k < rel.size(); ++k) FLineStarts[w++] = P + rel[k];
            if (endsWithBreak) FLineStarts[w++] = P + len;
        }
    }
    Notify(P, len, Count() - oldCount);
}

void TSyntMemoStrings::DeleteAt(int32_t Offset, int32_t Count) {
    Offset = std::clamp(Offset, 0, TextLength());
    Count = std::clamp(Count, 0, TextLength() - Offset);
    const int32_t oldCount = this->Count();
    // The line must be looked up before the erase, while index and text still agree, because
    // OffsetToPos reads both.
    const TPoint pos = OffsetToPos(Offset);
    FText.erase(static_cast<size_t>(Offset), static_cast<size_t>(Count));
    if (!FLineStarts.empty()) {
        // Entries after line Y up to Offset + Count lost the break before them; the
        // rest move down by Count.
        const auto first = FLineStarts.begin() + pos.Y + 1;
        // Example: "ab\r\ncd\r\nef" has starts {0, 4, 8}. Deleting 2 characters at 2 removes the
        // first break: 4 is not above 2 + 2 and goes, while 8 becomes 6, leaving {0, 6} for
        // "abcd\r\nef". The start of the line holding Offset is always kept, even if all its text
        // goes.
        const auto keep = std::upper_bound(first, FLineStarts.end(), Offset + Count);
        for (auto it = keep; it != FLineStarts.end(); ++it) *it -= Count;
        FLineStarts.erase(first, keep);
    }
    Notify(Offset, -Count, this->Count() - oldCount);
}

// Every edit and the final length are checked before the text is touched, so an exception leaves
// the text unchanged and listeners uncalled. Positions all refer to the old text, which works
// because the edits do not overlap.
void TSyntMemoStrings::ApplyEdits(const std::vector<TTextEdit>& Edits) {
    int64_t newLength = TextLength();
    for (size_t i = 0; i < Edits.size(); ++i) {
        const TTextEdit& e = Edits[i];
        // Since the list runs downwards, the edit listed before this one lies above it, and its
        // Pos is the upper bound. The first edit is bounded by the end of the text. Edits that
        // merely touch are accepted.
        const int64_t limit = i == 0 ? TextLength() : Edits[i - 1].Pos;
        if (e.Pos < 0 || e.Count < 0 || int64_t(e.Pos) + e.Count > limit)
            throw std::invalid_argument("Edits overlap or leave the text");
        newLength += int64_t(e.Text.size()) - e.Count;
    }
    if (newLength > kMaxTextLength)
        throw EListError("Text too long (" + std::to_string(newLength) + " characters)");
    // Lines each edit takes away and adds, counted on the old text before it is replaced.
    std::vector<std::pair<int32_t, int32_t>> lineChange(Edits.size());
    std::vector<int32_t> starts;
    for (size_t i = 0; i < Edits.size(); ++i) {
        const TTextEdit& e = Edits[i];
        ScanLineStarts(e.Text, starts);
        // Breaks are counted as starts after the first, plus one for a break at the very end,
        // which the scan does not list: "a\r\nb" and "x\r\n" both count 1.
        int32_t gained = starts.empty() ? 0 : int32_t(starts.size()) - 1;
        if (!e.Text.empty() && IsLineBreakChar(e.Text.back())) ++gained;
        const std::string_view old(FText.data() + e.Pos, size_t(e.Count));
        ScanLineStarts(old, starts);
        int32_t lost = starts.empty() ? 0 : int32_t(starts.size()) - 1;
        if (!old.empty() && IsLineBreakChar(old.back())) ++lost;
        lineChange[i] = {lost, gained};
    }
    // The new text leaves room to grow, as a loaded one does, so that the next insertion
    // does not copy it all again.
    std::string result;
    result.reserve(size_t(newLength + newLength / 8));
    size_t cursor = 0;
    // Walking the list backwards visits the edits in ascending order, so the old text between them
    // can be copied in one sweep. cursor is the first old character not yet copied or replaced.
    for (auto it = Edits.rbegin(); it != Edits.rend(); ++it) {
        result.append(FText, cursor, size_t(it->Pos) - cursor);
        result += it->Text;
        cursor = size_t(it->Pos) + size_t(it->Count);
    }
    result.append(FText, cursor, std::string::npos);
    FText.swap(result);
    RebuildLineIndex();
    // Listeners hear the edits from the lowest up, each moved by the length change of those
    // below it: every notice then holds in the new text up to its place, so a listener that
    // looks up the line of a position finds the line the edit is on.
    int64_t shift = 0;
    for (size_t i = Edits.size(); i-- > 0;) {
        const TTextEdit& e = Edits[i];
        const auto pos = int32_t(e.Pos + shift);
        if (e.Count > 0) Notify(pos, -e.Count, -lineChange[i].first);
        if (!e.Text.empty()) Notify(pos, int32_t(e.Text.size()), lineChange[i].second);
        // Example: in "aaaa bbbb", 4 characters at 5 become "x" and 4 at 0 become "yy". The lower
        // edit is reported at 0 and leaves shift at -2, so the upper one is reported at 3, where
        // "x" stands in "yy x".
        shift += int64_t(e.Text.size()) - e.Count;
    }
}

void TSyntMemoStrings::RebuildLineIndex() {
    ScanLineStarts(FText, FLineStarts);
}

bool TSyntMemoStrings::IndexIsConsistent() const {
    if (FLineStarts.empty()) return true;
    if (FLineStarts.front() != 0) return false;
    // A start equal to TextLength() is accepted: it is the empty last line that InsertAt creates
    // after a final break.
    for (size_t k = 1; k < FLineStarts.size(); ++k)
        if (FLineStarts[k] <= FLineStarts[k - 1] || FLineStarts[k] > TextLength()) return false;
    return true;
}

void TSyntMemoStrings::Notify(int32_t Pos, int32_t Count, int32_t LineChange) {
    if (OnLinesChanged) OnLinesChanged(*this, Pos, Count, LineChange);
}

// ---- loading ----

void TSyntMemoStrings::LoadFromStream(std::istream& Stream) {
    // istreambuf_iterator takes the characters unformatted; an istream_iterator would skip
    // whitespace and lose the line breaks.
    std::string bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    LoadFromBytes(std::move(bytes));
}

void TSyntMemoStrings::LoadFromBytes(std::string Bytes) {
    // The extra 3 leaves room for the longest byte-order mark, which is removed before the bytes
    // become the text.
    if (static_cast<int64_t>(Bytes.size()) > kMaxTextLength + 3)
        throw EFileError("File too large (" + std::to_string(Bytes.size()) + " bytes)");
    FLossyCount = 0;
    if (Bytes.empty()) {
        FTextFormat = tfAnsi;
        SetText(std::string());
        return;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
    size_t markLength = 0;
    uint8_t format = tfAnsi;
    if (Bytes.size() >= 2) {
        if (b[0] == 0xFF && b[1] == 0xFE) {
            format = tfUnicode;
            markLength = 2;
        } else if (b[0] == 0xFE && b[1] == 0xFF) {
            format = tfSwappedUnicode;
            markLength = 2;
        } else if (b[0] == 0xEF && b[1] == 0xBB && Bytes.size() >= 3 && b[2] == 0xBF) {
            format = tfUtf8;
            markLength = 3;
        }
    }
    // A mark takes precedence over detection. Detection needs multi-byte characters because pure
    // ASCII reads the same either way and can stay tfAnsi.
    if (format == tfAnsi && DetectUtf8WithoutMark && IsMultiByteUtf8(Bytes)) format = tfUtf8NoMark;
    FTextFormat = format;
    // Every decoder writes no more bytes than it reads, so all work in place.
    char* data = Bytes.data() + markLength;
    const size_t size = Bytes.size() - markLength;
    size_t length = size;
    int64_t lost = 0;
    if (format == tfUnicode || format == tfSwappedUnicode)
        length = DecodeUtf16InPlace(data, size, format == tfSwappedUnicode, lost);
    else if (format == tfUtf8 || format == tfUtf8NoMark)
        length = DecodeUtf8InPlace(data, size, &lost);
    // Decoding began behind the mark, so the result is moved to the front of the buffer; the
    // ranges may overlap, which memmove allows. Shrinking and moving the string keeps its
    // capacity, including the room ReadWholeFile reserved for growth.
    if (markLength) std::memmove(Bytes.data(), data, length);
    Bytes.resize(length);
    FLossyCount = lost;
    FText = std::move(Bytes);
    RebuildLineIndex();
    // Needs the rebuilt index, since it looks at the span and length of lines. It also runs before
    // the notice, so listeners already see the new format.
    DetectLineBreakFormat();
    Notify(-1, 0, 0);
}

void TSyntMemoStrings::DetectLineBreakFormat() {
    FLineBreakFormat = lbAsIs;
    // An unterminated last line is classed lbAsIs. Going from the end, that class is simply
    // replaced by the one of the line above, so "a\nb" gives lbLf; going forwards, it would
    // conflict with the lbLf already found. A text with only CR LF breaks stays lbAsIs and is
    // saved as it is.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const int32_t len = LineLength(i), span = LineSpan(i);
        uint8_t cls = lbAsIs;
        if (span - len == 1)
            cls = FText[static_cast<size_t>(LineStart(i) + len)] == '\r' ? lbCr : lbLf;
        if (FLineBreakFormat == lbAsIs) {
            FLineBreakFormat = cls;
        } else if (cls != FLineBreakFormat) {
            FLineBreakFormat = lbAsIs;
            return;
        }
    }
}

void TSyntMemoStrings::LoadFromFile(const std::string& FileName) {
    LoadFromBytes(ReadWholeFile(FileName, true));
}

std::string ReadWholeFile(const std::string& FileName, bool RoomToGrow) {
    // The limit matches the one in LoadFromBytes, so an oversized file is refused here with a
    // message that names it.
    TFileRead read = ReadRegularFile(FileName, kMaxTextLength + 3, RoomToGrow);
    const auto failure = [&](const char* verb, const std::string& why) {
        return EFileError(std::string("Cannot ") + verb + " file \"" + FileName + "\". " + why);
    };
    switch (read.Status) {
    case TFileReadStatus::Ok:
        return std::move(read.Bytes);
    case TFileReadStatus::Missing:
    case TFileReadStatus::OpenFailed:
        throw failure("open", std::strerror(read.Errno));
    case TFileReadStatus::IsFolder:
        throw failure("open", std::strerror(EISDIR));
    case TFileReadStatus::NotRegular:
        throw failure("open", "Not a regular file");
    case TFileReadStatus::TooLarge:
        throw failure("open", "File too large");
    case TFileReadStatus::ReadFailed:
        // Leaves the switch for the throw below, which says "read" instead of "open" and also ends
        // the function for a status without a case.
        break;
    }
    throw failure("read", std::strerror(read.Errno));
}

// ---- saving ----

std::string TSyntMemoStrings::SaveToBytes() const {
    std::string out;
    switch (FTextFormat) {
    case tfUnicode:
        out = "\xFF\xFE";
        break;
    case tfSwappedUnicode:
        out = "\xFE\xFF";
        break;
    case tfUtf8:
        out = "\xEF\xBB\xBF";
        break;
    default:
        break;
    }
    // An unknown format yields empty bytes here without an error. SaveToFile checks for it
    // beforehand; SaveToStream does not and writes nothing.
    if (FTextFormat > tfUtf8NoMark) return out;

    std::string converted;
    std::string_view text = FText;
    // With lbAsIs the text is encoded directly, without an intermediate copy. Otherwise the breaks
    // are converted while the text is still 8-bit, so the same loop serves all encodings.
    if (FLineBreakFormat != lbAsIs) {
        const std::string_view brk = FLineBreakFormat == lbCr   ? "\r"
                                     : FLineBreakFormat == lbLf ? "\n"
                                                                : "\r\n";
        converted.reserve(FText.size() + FText.size() / 16);
        for (int32_t i = 0; i < Count(); ++i) {
            const int32_t start = LineStart(i), len = LineLength(i);
            converted.append(FText, static_cast<size_t>(start), static_cast<size_t>(len));
            // Only a line that had a break gets the new one, so a file without a final break is
            // saved without one.
            if (LineSpan(i) > len) converted += brk;
        }
        text = converted;
    }
    switch (FTextFormat) {
    case tfAnsi:
        out += text;
        break;
    case tfUnicode:
        AppendUtf16(out, text, false);
        break;
    case tfSwappedUnicode:
        AppendUtf16(out, text, true);
        break;
    case tfUtf8:
    case tfUtf8NoMark:
        out += AnsiToUtf8(text);
        break;
    }
    return out;
}

void TSyntMemoStrings::SaveToStream(std::ostream& Stream) const {
    // The complete output is encoded in memory first, so the text itself is not changed by saving
    // and the stream gets it in a single write.
    const std::string bytes = SaveToBytes();
    Stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!Stream) throw EFileError("Stream write error");
}

void TSyntMemoStrings::SaveToFile(const std::string& FileName) const {
    // An unknown format writes no text: the file is kept rather than emptied.
    if (FTextFormat > tfUtf8NoMark)
        throw EFileError("Cannot write file \"" + FileName + "\". Unknown text format " +
                         std::to_string(FTextFormat));
    const std::string bytes = SaveToBytes();
    if (const auto failed = WriteFileAtomically(FileName, bytes, false))
        throw EFileError(std::string(failed->Stage == TWriteStage::Write
                                         ? "Cannot write file \""
                                         : "Cannot create file \"") +
                         FileName + "\". " + failed->Reason);
}

// ---- form resources ----

std::vector<std::string> TSyntMemoStrings::WriteStringsProperty() const {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) items.push_back(AnsiToUtf8(Get(i)));
    return items;
}

void TSyntMemoStrings::ReadStringsProperty(const std::vector<std::string>& Items) {
    Clear();
    // Clear and each Add notify separately. Add puts the break before a new item, not after it, so
    // "a" and "b" become "a\r\nb" without a final break, unlike AddStrings, which ends every
    // string with one.
    for (const std::string& item : Items) Add(Utf8ToAnsi(item));
}

} // namespace kalvet
