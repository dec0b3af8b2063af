// Line store: index rules, string-list and offset operations, notifications, encodings,
// line-break handling and saving.
#include "text/line_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Checks TSyntMemoStrings, which keeps one text together with an index of line starts. Edits by
// line or by offset change both and then report position, character count and line count through
// OnLinesChanged, which Recorder collects as Change values. A full scan and an incremental edit
// treat a final break differently, so IndexModel repeats the incremental rule for a long random
// comparison. The later tests cover loading and saving: bytes are converted to single-byte text
// with a detected encoding and line-break format, and files are replaced without damage when a
// save fails.
struct Change {
    int32_t pos, count, lines;
    friend bool operator==(const Change&, const Change&) = default;
};

// A store that records its change notifications.
struct Recorder {
    // The callback set below captures this, so a Recorder must stay where it was built.
    TSyntMemoStrings lines;
    std::vector<Change> changes;
    Recorder() {
        lines.OnLinesChanged = [this](TSyntMemoStrings& sender, int32_t p, int32_t c, int32_t l) {
            EXPECT_EQ(&sender, &lines);
            // Text and index must already agree when listeners are called, since a listener may
            // read lines at once.
            EXPECT_TRUE(sender.IndexIsConsistent());
            changes.push_back({p, c, l});
        };
    }
};

std::vector<int32_t> Scan(std::string_view s) {
    std::vector<int32_t> r;
    ScanLineStarts(s, r);
    return r;
}

TEST(LineStore, FullScan) {
    // CR LF counts as one break, but LF CR as two, so "a\n\rb" starts lines at 0, 2 and 3. A break
    // at the very end opens no further line.
    const std::pair<std::string, std::vector<int32_t>> cases[] = {
        {"", {}},
        {"ab", {0}},
        {"ab\r\n", {0}},
        {"\r\n", {0}},
        {"\r\r", {0, 1}},
        {"a\n\rb", {0, 2, 3}},
        {"a\r\nb\rc\nd", {0, 3, 5, 7}},
        {"\n\n", {0, 1}},
    };
    for (const auto& [text, starts] : cases) EXPECT_EQ(Scan(text), starts) << text;
}

TEST(LineStore, PositionsAndOffsets) {
    TSyntMemoStrings s;
    s.SetText("ab\r\ncd");
    // Columns are clamped to the line's content and lines to the text: column 10 of "ab" gives 2,
    // a line past the last gives the text length 6, and a negative line gives 0.
    EXPECT_EQ(s.PosToOffset({10, 0}), 2);
    EXPECT_EQ(s.PosToOffset({1, 1}), 5);
    EXPECT_EQ(s.PosToOffset({0, 5}), 6);
    EXPECT_EQ(s.PosToOffset({3, -1}), 0);
    EXPECT_EQ(s.OffsetToPos(3), (TPoint{2, 0})); // between CR and LF
    EXPECT_EQ(s.OffsetToPos(4), (TPoint{0, 1}));
    EXPECT_EQ(s.OffsetToPos(100), (TPoint{2, 1}));
    EXPECT_EQ(s.OffsetToPos(-5), (TPoint{0, 0}));
    // The span counts the line break, the length does not: 4 against 2 for "ab\r\n".
    EXPECT_EQ(s.LineSpan(0), 4);
    EXPECT_EQ(s.LineLength(0), 2);
    EXPECT_EQ(s.LineSpan(7), 0);
    EXPECT_EQ(s.CharAt(4), 'c');
    // Reading at the end of the text yields a zero character instead of failing.
    EXPECT_EQ(s.CharAt(6), '\0');
    EXPECT_EQ(s.CopyRange(4, 50), "cd");
    EXPECT_TRUE(s.EndsWithoutBreak());
    s.SetText("  \t\r\nx");
    EXPECT_TRUE(s.IsBlankLine(0));
    EXPECT_FALSE(s.IsBlankLine(1));
}

TEST(LineStore, TypedBreakDiffersFromFullScan) {
    Recorder r;
    r.lines.SetText("ab");
    r.lines.InsertAt(2, "\r\n");
    // A break typed at the end opens an empty line for the caret at offset 4.
    EXPECT_EQ(r.lines.Count(), 2);
    EXPECT_EQ(r.lines.LineStart(1), 4);
    EXPECT_EQ(r.lines.Get(1), "");
    EXPECT_EQ(r.changes.back(), (Change{2, 2, 1}));
    // A rescan drops that empty last line, so the same text has two lines before and one after.
    r.lines.RebuildLineIndex();
    EXPECT_EQ(r.lines.Count(), 1);
    // Inserting at the very end of a text ending in a break (full scan) starts a line after
    // it, so that undoing a deletion there restores the text.
    r.lines.InsertAt(4, "x");
    EXPECT_EQ(r.lines.Text(), "ab\r\nx");
    EXPECT_EQ(r.changes.back(), (Change{4, 1, 1}));
}

TEST(LineStore, StringListOperations) {
    struct Case {
        std::string text;
        int32_t index;
        std::string expect;
        int32_t count;
    } inserts[] = {
        {"ab", 1, "ab\r\nx", 2},
        {"ab\r\n", 1, "ab\r\nx\r\n", 2},
        {"", 0, "x", 1},
        {"ab\r\ncd", 0, "x\r\nab\r\ncd", 3},
        {"ab\r\ncd", 1, "ab\r\nx\r\ncd", 3},
    };
    for (const Case& c : inserts) {
        TSyntMemoStrings s;
        s.SetText(c.text);
        s.Insert(c.index, "x");
        EXPECT_EQ(s.Text(), c.expect) << c.text;
        EXPECT_EQ(s.Count(), c.count) << c.text;
        EXPECT_EQ(s.Get(c.index), "x");
    }

    Recorder r;
    r.lines.SetText("ab\r\ncd\r\nef");
    r.lines.Delete(1);
    EXPECT_EQ(r.lines.Text(), "ab\r\nef");
    EXPECT_EQ(r.changes.back(), (Change{4, -4, -1}));
    // A value containing a break is stored as it is and becomes two lines.
    r.lines.Put(0, "X\nY");
    EXPECT_EQ(r.lines.Text(), "X\nY\r\nef");
    EXPECT_EQ(r.lines.Count(), 3);
    EXPECT_EQ(r.changes.size(), 4u); // SetText, Delete, and two for Put
    r.lines.Add("z");
    EXPECT_EQ(r.lines.Text(), "X\nY\r\nef\r\nz");

    r.lines.SetText("ab\r\n");
    r.changes.clear();
    r.lines.Add("q");
    // The three characters are q and its CR LF, added because the text already ended in a break.
    EXPECT_EQ(r.changes.back(), (Change{4, 3, 1}));

    r.lines.AddStrings({"1", "2"});
    EXPECT_EQ(r.lines.Text(), "ab\r\nq\r\n1\r\n2\r\n");
    // The whole list arrives as one notification: "1\r\n2\r\n" is six characters and two lines at
    // offset 7.
    EXPECT_EQ(r.changes.back(), (Change{7, 6, 2}));
    r.lines.SetText("ab");
    r.lines.AddStrings({"1"});
    EXPECT_EQ(r.lines.Text(), "ab\r\n1\r\n");
    r.changes.clear();
    // An empty list must change nothing and notify nobody.
    r.lines.AddStrings({});
    EXPECT_TRUE(r.changes.empty());
    r.lines.Clear();
    // Position -1 reports a change of the whole text instead of a range.
    EXPECT_EQ(r.changes.back(), (Change{-1, 0, 0}));
    EXPECT_EQ(r.lines.Count(), 0);
}

TEST(LineStore, IndexErrors) {
    TSyntMemoStrings s;
    s.SetText("a\r\nb");
    try {
        // Two lines allow insertion at 0 to 2, where 2 appends, so 3 is the first index refused.
        // Reading, replacing and deleting already stop at 2.
        s.Insert(3, "x");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Index 3 is out of range");
    }
    EXPECT_THROW(s.Insert(-1, "x"), EListError);
    EXPECT_THROW((void)s.Get(2), EListError);
    EXPECT_THROW(s.Put(-1, "x"), EListError);
    EXPECT_THROW(s.Delete(2), EListError);
    // A refused call must leave the text as it was.
    EXPECT_EQ(s.Text(), "a\r\nb");
}

// The incremental index rule, written independently of the store: what InsertAt and
// DeleteAt must leave in the index.
struct IndexModel {
    std::string text;
    std::vector<int32_t> starts;

    // Returns the last line whose start is not past the offset. The plain linear search keeps the
    // model easy to check.
    int32_t LineOf(int32_t off) const {
        int32_t y = 0;
        for (size_t k = 0; k < starts.size(); ++k)
            if (starts[k] <= off) y = int32_t(k);
        return y;
    }
    // Gives the offset just after the line's last character, before its break. The last line has
    // no following start, so its end is the text size.
    int32_t ContentEnd(int32_t y) const {
        int32_t end = y + 1 < int32_t(starts.size()) ? starts[y + 1] : int32_t(text.size());
        while (end > starts[y] && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
        return end;
    }
    void Insert(int32_t off, const std::string& s) {
        int32_t p = 0, y = 0;
        if (!starts.empty() && off > 0) {
            y = LineOf(off);
            // An offset inside a line's break is pulled back to the content end, so an insertion
            // cannot split CR LF.
            p = std::min(off, ContentEnd(y));
        }
        text.insert(size_t(p), s);
        // An empty index has no line to extend, so the first insertion is indexed by a full scan,
        // without an extra line for a final break.
        if (starts.empty()) {
            starts = Scan(text);
            return;
        }
        std::vector<int32_t> added;
        // The scan's first start, 0, is skipped because the inserted text continues line y. The
        // others are moved by p.
        for (int32_t r : Scan(s))
            if (r) added.push_back(p + r);
        // The scan opens no line after a final break, but the incremental rule does: "q\n"
        // inserted at 3 adds a start at 5.
        if (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            added.push_back(p + int32_t(s.size()));
        // Old starts are shifted before the new ones go in; the other order would shift the new
        // ones as well.
        for (size_t k = size_t(y) + 1; k < starts.size(); ++k) starts[k] += int32_t(s.size());
        starts.insert(starts.begin() + y + 1, added.begin(), added.end());
    }
    void Delete(int32_t off, int32_t n) {
        const int32_t y = starts.empty() ? 0 : LineOf(off);
        text.erase(size_t(off), size_t(n));
        // Going from the end down keeps the remaining indexes valid while entries are erased.
        for (int32_t k = int32_t(starts.size()) - 1; k > y; --k) {
            // A start at exactly off + n is erased too, because the break before it has gone.
            // Deleting 4 characters at 1 from "ab\r\ncd" therefore removes the start at 4 and
            // leaves one line.
            if (starts[k] > off + n)
                starts[k] -= n;
            else
                starts.erase(starts.begin() + k);
        }
    }
};

TEST(LineStore, RandomEditsFollowTheIncrementalRule) {
    // The fixed seed makes a failing step repeatable.
    std::mt19937 rng(20261215);
    const char* pieces[] = {"a", "bc", "\r\n", "x\r\ny", "\n", "\r", "q\n", "\r\n\r\n", "", "tt"};
    Recorder r;
    IndexModel model;
    int32_t expectedLength = 0;
    for (int step = 0; step < 20000; ++step) {
        const auto len = int32_t(model.text.size());
        // Two steps in three insert, so the text tends to grow; an empty text leaves nothing to
        // delete.
        if (rng() % 3 != 0 || len == 0) {
            const std::string s = pieces[rng() % std::size(pieces)];
            // Offsets run from -1 to len + 1, so clamping is tried at both ends.
            const int32_t off = int32_t(rng() % uint32_t(len + 3)) - 1;
            r.lines.InsertAt(off, s);
            model.Insert(off, s);
            expectedLength += int32_t(s.size());
        } else {
            int32_t off = int32_t(rng() % uint32_t(len));
            int32_t n = int32_t(rng() % 4);
            // Callers never split a CR LF pair.
            auto splits = [&](int32_t at) {
                return at > 0 && at < int32_t(model.text.size()) && model.text[at - 1] == '\r' &&
                       model.text[at] == '\n';
            };
            // The count is cut to the text first, so that the split check looks at the real end of
            // the deletion.
            n = std::min(n, len - off);
            if (splits(off) || splits(off + n)) continue;
            r.lines.DeleteAt(off, n);
            model.Delete(off, n);
            expectedLength -= n;
        }
        ASSERT_EQ(r.lines.Text(), model.text) << step;
        ASSERT_EQ(r.lines.LineStarts(), model.starts) << step;
        ASSERT_EQ(r.lines.TextLength(), expectedLength);
        const Change& c = r.changes.back();
        // An edit by offset must report where it happened, not the -1 used for the whole text.
        ASSERT_GE(c.pos, 0);
    }
}

TEST(LineStore, NotificationsOfOffsetOperations) {
    Recorder r;
    r.lines.InsertAt(0, "ab\r\ncd");
    // Filling an empty text counts both of its lines as new, though it contains one break.
    EXPECT_EQ(r.changes.back(), (Change{0, 6, 2}));
    r.lines.DeleteAt(1, 4);
    EXPECT_EQ(r.lines.Text(), "ad");
    // The four characters "b\r\nc" include one break, so the two lines join into one.
    EXPECT_EQ(r.changes.back(), (Change{1, -4, -1}));
    r.lines.DeleteAt(1, 99); // clamped to the text
    EXPECT_EQ(r.changes.back(), (Change{1, -1, 0}));
    // At the very end of a text ending with a break the insertion follows the break.
    r.lines.SetText("ab\r\n");
    r.lines.InsertAt(4, "cd");
    EXPECT_EQ(r.lines.Text(), "ab\r\ncd");
    EXPECT_EQ(r.changes.back(), (Change{4, 2, 1}));
    EXPECT_EQ(r.lines.LineStarts(), (std::vector<int32_t>{0, 4}));
    r.lines.SetText("ab\r\n");
    r.lines.InsertAt(4, "x\ny\n");
    // The lines start at 4 and 6, and the final LF opens an empty one at 8.
    EXPECT_EQ(r.lines.LineStarts(), (std::vector<int32_t>{0, 4, 6, 8}));
}

// A batch of edits ends where the same edits applied one by one end, and listeners hear
// the edits as if applied from the lowest up.
TEST(LineStore, BatchedEditsMatchSequentialOnes) {
    // Positions refer to the text before any edit and are listed from the highest down. Edits may
    // touch: the deletion at 2 ends at 5, where the next one inserts.
    const std::vector<TTextEdit> edits = {
        {13, 0, "\r\nend"}, {9, 2, "X"}, {5, 0, "  "}, {2, 3, ""}, {0, 0, "> "}};
    Recorder batch, single;
    batch.lines.SetText("ab\r\ncd\tef\r\ngh");
    single.lines.SetText(batch.lines.Text());
    batch.changes.clear();
    single.changes.clear();
    batch.lines.ApplyEdits(edits);
    // Applied from the lowest up, each edit moves the later ones. The shift runs 2, -1, 1, 0, so
    // the edit at 9 is applied at 10 and the one at 13 stays there.
    int32_t shift = 0;
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
        single.lines.DeleteAt(e->Pos + shift, e->Count);
        single.lines.InsertAt(e->Pos + shift, e->Text);
        shift += int32_t(e->Text.size()) - e->Count;
    }
    EXPECT_EQ(batch.lines.Text(), single.lines.Text());
    EXPECT_EQ(batch.lines.LineStarts(), single.lines.LineStarts());
    // Applying an edit as a deletion plus an insertion also reports the half that does nothing;
    // the batch leaves those out.
    std::erase_if(single.changes, [](const Change& c) { return c.count == 0; });
    EXPECT_EQ(batch.changes, single.changes);
    // The first list is in ascending order. The second overlaps, as the deletion at 2 reaches 5
    // while the other starts at 4.
    EXPECT_THROW(batch.lines.ApplyEdits({{0, 0, "a"}, {2, 0, "b"}}), std::invalid_argument);
    EXPECT_THROW(batch.lines.ApplyEdits({{4, 3, ""}, {2, 3, ""}}), std::invalid_argument);
}

// ---- loading and saving ----

std::unique_ptr<TSyntMemoStrings> Loaded(const std::string& bytes, uint8_t lineBreaksBefore = 0) {
    auto s = std::make_unique<TSyntMemoStrings>();
    // Set before loading, so a test can tell a detected format from one that was kept.
    s->SetLineBreakFormat(lineBreaksBefore);
    std::istringstream in(bytes);
    s->LoadFromStream(in);
    return s;
}

TEST(LineStore, LoadDetectsMarksAndBreaks) {
    struct Case {
        std::string bytes;
        // 0 is text without a mark, 1 and 2 are UTF-16 with the low or high byte first, and 3 is
        // UTF-8 with a mark.
        int format;
        // The first break decides: "a\nb\r\nc" gives 3 for LF although a CR LF follows. CR gives
        // 2, and CR LF or no break gives 0.
        int breaks;
        // Loaded text is held in Windows-1250, one byte per character, so U+0105 becomes 0xB9.
        std::string text;
        // Counts what could not be kept: in "a\xFFb\xC3" the stray byte and the cut-off sequence
        // each become '?', which makes 2.
        int64_t lossy;
    } cases[] = {
        {"", 0, 2, "", 0}, // an empty stream keeps the previous line-break format
        {"\xFF\xFE", 1, 0, "", 0},
        {"\xFF\xFE"
         "a\0b"s,
         1, 0, "a", 1}, // odd last byte dropped, counted as lost
        {"\xFE\xFF\0a\0"s, 2, 0, "a", 1},
        {"\xFE\xFF\0a\0\r\0\n\x01\x05"s, 2, 0, "a\r\n\xB9", 0},
        {"\xEF\xBB\xBFza\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 3, 0, "za\xBF\xF3\xB3\xE6", 0},
        {"za\xC5\xBC", 0, 0, "za\xC5\xBC", 0}, // UTF-8 without a mark is ANSI
        {"\xEF\xBB"
         "x",
         0, 0,
         "\xEF\xBB"
         "x",
         0},
        {"\xEF\xBB\xBF"
         "a\xFF"
         "b\xC3",
         3, 0, "a?b?", 2},
        {"\xFF\xFE\x3D\xD8\x00\xDE!\0"s, 1, 0, "?!", 1}, // one surrogate pair, one '?'
        {"a\nb\r\nc", 0, 3, "a\nb\r\nc", 0},
        {"a\r\nb\nc", 0, 0, "a\r\nb\nc", 0},
        {"a\rb\r", 0, 2, "a\rb\r", 0},
        {"a\nb\n", 0, 3, "a\nb\n", 0},
        {"x", 0, 0, "x", 0},
    };
    for (const Case& c : cases) {
        const auto loaded = Loaded(c.bytes, 2);
        TSyntMemoStrings& s = *loaded;
        EXPECT_EQ(s.TextFormat(), c.format) << c.bytes;
        EXPECT_EQ(s.LineBreakFormat(), c.breaks) << c.bytes;
        EXPECT_EQ(s.Text(), c.text) << c.bytes;
        EXPECT_EQ(s.LossyCount(), c.lossy) << c.bytes;
        EXPECT_TRUE(s.IndexIsConsistent());
    }
}

// With detection on, only well-formed UTF-8 that has multi-byte characters loads as UTF-8
// without a mark; everything else stays ANSI and saves back byte for byte.
TEST(LineStore, DetectsUtf8WithoutMark) {
    struct Case {
        std::string bytes;
        int format;
        std::string text;
    } cases[] = {
        {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", tfUtf8NoMark, "za\xBF\xF3\xB3\xE6"},
        {"plain ascii\r\n", tfAnsi, "plain ascii\r\n"},
        {"", tfAnsi, ""},
        {"za\xBF\xF3\xB3\xE6", tfAnsi, "za\xBF\xF3\xB3\xE6"}, // Windows-1250 letters
        {"\xC3\xA9t\xE9", tfAnsi, "\xC3\xA9t\xE9"},           // UTF-8 then a lone 8-bit byte
        {"\xC0\xAF", tfAnsi, "\xC0\xAF"},                     // overlong '/'
        {"\xED\xA0\x80", tfAnsi, "\xED\xA0\x80"},             // a surrogate
        {"\xF4\x90\x80\x80", tfAnsi, "\xF4\x90\x80\x80"},     // beyond U+10FFFF
        {"ab\xC5", tfAnsi, "ab\xC5"},                         // cut short at the end
        {"\xE2\x82\xAC", tfUtf8NoMark, "\x80"},               // the euro sign
        {"\xF0\x9F\x98\x80!", tfUtf8NoMark, "?!"},            // beyond the basic plane
    };
    for (const Case& c : cases) {
        TSyntMemoStrings s;
        s.DetectUtf8WithoutMark = true;
        s.LoadFromBytes(c.bytes);
        EXPECT_EQ(s.TextFormat(), c.format) << c.bytes;
        EXPECT_EQ(s.Text(), c.text) << c.bytes;
        // A character replaced by '?' cannot be restored, so the byte comparison applies to loads
        // without loss.
        if (s.LossyCount() == 0) {
            EXPECT_EQ(s.SaveToBytes(), c.bytes) << c.bytes;
        }
    }
    // Detection is off unless asked for, so the same UTF-8 bytes load as ANSI here.
    TSyntMemoStrings off;
    off.LoadFromBytes(cases[0].bytes);
    EXPECT_EQ(off.TextFormat(), tfAnsi);
}

TEST(LineStore, SaveConvertsBreaksAndEncodes) {
    TSyntMemoStrings s;
    s.SetText("a\r\nb\nc");
    struct Case {
        // 0 writes the breaks as they stand, 1 turns them into CR LF, 2 into CR and 3 into LF; the
        // unlisted value 9 acts like 1.
        uint8_t format, breaks;
        // UTF-16 output contains zero bytes, so those strings are built with an explicit length;
        // otherwise they would end at the first zero.
        std::string bytes;
    } cases[] = {
        {0, 0, "a\r\nb\nc"},
        {0, 1, "a\r\nb\r\nc"},
        {0, 2, "a\rb\rc"},
        {0, 3, "a\nb\nc"},
        {0, 9, "a\r\nb\r\nc"},
        {1, 3,
         std::string("\xFF\xFE"
                     "a\0\n\0b\0\n\0c\0",
                     12)},
        {2, 0, std::string("\xFE\xFF\0a\0\r\0\n\0b\0\n\0c", 14)},
        {3, 0,
         "\xEF\xBB\xBF"
         "a\r\nb\nc"},
        {7, 0, ""},
    };
    for (const Case& c : cases) {
        s.SetTextFormat(c.format);
        s.SetLineBreakFormat(c.breaks);
        EXPECT_EQ(s.SaveToBytes(), c.bytes) << int(c.format) << "/" << int(c.breaks);
    }
    EXPECT_EQ(s.Text(), "a\r\nb\nc"); // saving leaves the text alone
}

TEST(LineStore, AllBytesRoundTripInEveryEncoding) {
    // Includes the zero byte and codes to which Windows-1250 assigns no character; these must
    // survive as well.
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    for (uint8_t format = 0; format <= 3; ++format) {
        TSyntMemoStrings s;
        s.SetText(all);
        s.SetTextFormat(format);
        const auto back = Loaded(s.SaveToBytes());
        // Loading is not told the format, so it has to recognise it from the saved bytes.
        EXPECT_EQ(back->TextFormat(), format);
        EXPECT_EQ(back->Text(), all) << int(format);
        EXPECT_EQ(back->LossyCount(), 0);
    }
}

TEST(LineStore, StringsProperty) {
    TSyntMemoStrings s;
    s.SetText("za\xBF\r\n\r\nx\n");
    const std::vector<std::string> items = s.WriteStringsProperty();
    // The items are UTF-8, so the single byte 0xBF becomes two bytes, and they carry no breaks.
    EXPECT_EQ(items, (std::vector<std::string>{"za\xC5\xBC", "", "x"}));
    TSyntMemoStrings t;
    t.ReadStringsProperty(items);
    // Reading joins the items with CR LF and adds none at the end, so the original final LF is not
    // restored.
    EXPECT_EQ(t.Text(), "za\xBF\r\n\r\nx");
}

// Gives a test its own temporary folder, created before it runs and removed afterwards, so
// directory entries can be counted exactly.
class LineStoreFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // Process id and test name keep test runs that overlap out of each other's folders.
        dir = fs::temp_directory_path() /
              ("kalvet-ls-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Owner rights come back first, because a folder without write permission cannot be
        // emptied.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const fs::path& p, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // when Write returns.
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

TEST_F(LineStoreFiles, SaveReplacesAtomicallyKeepingModeAndLinks) {
    const fs::path file = dir / "a.txt";
    Write(file, "old");
    ::chmod(file.c_str(), 0640);
    fs::create_symlink(file, dir / "link.txt");
    TSyntMemoStrings s;
    s.LoadFromFile((dir / "link.txt").string());
    s.SetText("new\r\n");
    s.SetTextFormat(3);
    s.SaveToFile((dir / "link.txt").string());
    // Renaming a new file over the given path would replace the link itself, so the save has to
    // work on the file it points to.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Read(file), "\xEF\xBB\xBFnew\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // A newly created file would get default permissions, so the old mode must be carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The file and the link are the two entries; a third would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(LineStoreFiles, FailedSaveLeavesTheOldFile) {
    const fs::path file = dir / "keep.txt";
    Write(file, "precious");
    TSyntMemoStrings s;
    // One mebibyte is far above the 4096-byte limit set below, so the write cannot complete.
    s.SetText(std::string(1 << 20, 'x'));
    // A file-size limit makes the write fail half-way, as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Lowering just the soft limit lets the process raise it again afterwards.
    small.rlim_cur = 4096;
    // By default this signal ends the process; when it is ignored, the write returns an error that
    // the store can turn into an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A non-fatal check, so the limit and the signal handler are restored even when it fails.
    EXPECT_THROW(s.SaveToFile(file.string()), EFileError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Read(file), "precious");
    // The partly written temporary file must be gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(LineStoreFiles, SaveIntoMissingFolderAndLoadErrors) {
    TSyntMemoStrings s;
    s.SetText("x");
    EXPECT_THROW(s.SaveToFile((dir / "no" / "such.txt").string()), EFileError);
    EXPECT_THROW(s.LoadFromFile((dir / "missing.txt").string()), EFileError);
    // A folder can be opened for reading on Linux but has no bytes to read, so it needs to be
    // refused as well.
    EXPECT_THROW(s.LoadFromFile(dir.string()), EFileError);
    EXPECT_EQ(s.Text(), "x");
}

// A pipe or a device has no end: loading one is refused at once instead of waiting for a
// writer or reading until the memory runs out.
TEST_F(LineStoreFiles, SpecialFilesAreNotLoaded) {
    const fs::path fifo = dir / "pipe", zero = dir / "zero";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<fs::path> specials = {fifo};
    // Creating a device node needs privileges; without them the test runs on the pipe alone.
    if (::mknod(zero.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0) specials.push_back(zero);
    for (const fs::path& p : specials) {
        TSyntMemoStrings s;
        s.SetText("x");
        try {
            s.LoadFromFile(p.string());
            ADD_FAILURE() << p << " loaded";
        } catch (const EFileError& e) {
            // Checking the message tells this refusal apart from an ordinary failure to open or
            // read.
            EXPECT_NE(std::string(e.what()).find("Not a regular file"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(s.Text(), "x");
        // The free function must refuse such files too, not just the store's own loading.
        EXPECT_THROW((void)ReadWholeFile(p.string()), EFileError);
    }
}

} // namespace
} // namespace kalvet
