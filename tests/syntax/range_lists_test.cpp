// Sorted containers: bisection, the key-sorted list, range lists with joining, lookup by offset
// (remembered index against a linear scan), truncation and the layered range collection.
#include "syntax/range_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

namespace kalvet {

// The test framework finds this printer by argument-dependent lookup, so it has to stand in the
// namespace of TRange. Inside the unnamed namespace below it would not be found. The output
// "[0,5)" shows that the end is exclusive.
static void PrintTo(const TRange& r, std::ostream* os) {
    *os << "[" << r.StartPos << "," << r.EndPos << ")";
}

namespace {

// A token-like record: extra fields travel with the bounds.
struct TTok {
    // Unlike TRange, this record does not put its bounds in order, so a backwards range such as
    // {5, 3} can reach the list. Tag shows which record's fields survive a join.
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    int32_t Tag = 0;
};

// The result is a copy, so it stays a valid snapshot while the list is edited afterwards.
std::vector<TRange> Ranges(const TRangeList<TRange>& list) {
    return {list.begin(), list.end()};
}

// Append throws when a range does not follow the last one, so the ranges must be given in order.
// With Union set they must not even touch: {0, 5} followed by {5, 7} would throw.
TRangeList<TRange> MakeList(std::initializer_list<TRange> ranges, bool Union = false) {
    TRangeList<TRange> list(Union);
    for (const TRange& r : ranges) list.Append(r);
    return list;
}

TEST(SearchSorted, EmptyOneAndMany) {
    struct Case {
        std::vector<int32_t> items;
        int32_t key;
        TSearchResult expected;
    };
    // Index is the match, or the last item below the key when there is none, or -1 when no item is
    // below it. For 25 among 10, 20, 30, 40, 50 that is index 1, the item 20.
    const Case cases[] = {
        {{}, 5, {false, -1}},
        {{10}, 5, {false, -1}},
        {{10}, 10, {true, 0}},
        {{10}, 15, {false, 0}},
        {{10, 20, 30, 40, 50}, 5, {false, -1}},
        {{10, 20, 30, 40, 50}, 10, {true, 0}},
        {{10, 20, 30, 40, 50}, 25, {false, 1}},
        {{10, 20, 30, 40, 50}, 30, {true, 2}},
        {{10, 20, 30, 40, 50}, 49, {false, 3}},
        {{10, 20, 30, 40, 50}, 50, {true, 4}},
        {{10, 20, 30, 40, 50}, 51, {false, 4}},
    };
    for (const Case& c : cases) {
        const auto compare = [&](int32_t i, int32_t key) {
            // The difference of two comparisons gives -1, 0 or 1 for the item against the key.
            // Subtracting the values instead could overflow.
            return int(c.items[size_t(i)] > key) - int(c.items[size_t(i)] < key);
        };
        const TSearchResult r = SearchSorted(int32_t(c.items.size()), compare, c.key);
        EXPECT_EQ(r.Found, c.expected.Found) << "key " << c.key << " in " << c.items.size();
        EXPECT_EQ(r.Index, c.expected.Index) << "key " << c.key << " in " << c.items.size();
    }
}

TEST(SearchSorted, AgreesWithLinearScan) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<int32_t> items;
        int32_t v = int32_t(rng() % 5);
        // Each step adds 1 to 4, so the items strictly increase. Without duplicates there is a
        // single right index for a found key. The length may be 0, which covers the empty list.
        for (size_t n = rng() % 40; n > 0; --n) items.push_back(v += 1 + int32_t(rng() % 4));
        const auto compare = [&](int32_t i, int32_t key) {
            return int(items[size_t(i)] > key) - int(items[size_t(i)] < key);
        };
        // The first item is at least 1 and the last is v, so these keys reach from below the first
        // item to above the last.
        for (int32_t key = -1; key <= v + 1; ++key) {
            const auto below = std::lower_bound(items.begin(), items.end(), key);
            const bool found = below != items.end() && *below == key;
            // lower_bound gives the first item not below the key. When that is not the key itself,
            // the item before it is the last one below, and at the very start this becomes 0 - 1 =
            // -1, the value for "none below".
            const int32_t last = int32_t(below - items.begin()) - (found ? 0 : 1);
            const TSearchResult r = SearchSorted(int32_t(items.size()), compare, key);
            ASSERT_EQ(r, (TSearchResult{found, last})) << "key " << key;
        }
    }
}

// GetKey supplies the order when the list is given no key function. Id tells items with equal keys
// apart.
struct TKeyed {
    int32_t Key;
    int32_t Id;
    [[nodiscard]] int32_t GetKey() const { return Key; }
};

TEST(SortedList, AddKeepsKeyOrderAndPlacesEqualKeysAfterAnEqualOne) {
    std::mt19937 rng(11);
    TSortedList<TKeyed> list;
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < 300; ++id) {
        // 300 items share 40 possible keys, so equal keys are certain to occur.
        const int32_t key = int32_t(rng() % 40);
        // This must be asked before Add, because afterwards the key is present in any case.
        const bool seen = list.IndexOfKey(key) != -1;
        const int32_t at = list.Add({key, id});
        ASSERT_TRUE(list.IsValid());
        ASSERT_EQ(list.Items(at).Id, id);
        // A new item lands directly behind one with the same key. The check does not demand that
        // it comes after all of them, so the order within a group of equal keys is left open.
        if (seen) {
            EXPECT_EQ(list.Items(at - 1).Key, key) << "id " << id;
        }
        ids.push_back(id);
    }
    std::vector<int32_t> held;
    for (const TKeyed& item : list) held.push_back(item.Id);
    std::sort(held.begin(), held.end());
    // The ids were handed out as 0 to 299, so equality after sorting means that no insertion lost,
    // repeated or overwrote an item.
    EXPECT_EQ(held, ids);
}

TEST(SortedList, LookupAndDelete) {
    TSortedList<TKeyed> list;
    // The stored order is 10, 20, 20, 30, 40. Key 20 has two valid answers, so its index is not
    // checked.
    for (int32_t key : {30, 10, 20, 20, 40}) list.Add({key, key * 10});
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.IndexOfKey(10), 0);
    EXPECT_EQ(list.IndexOfKey(40), 4);
    EXPECT_EQ(list.IndexOfKey(25), -1);
    EXPECT_EQ(list.IndexOfKey(5), -1);
    EXPECT_EQ(list.IndexOfKey(45), -1);
    ASSERT_NE(list.FindByKey(30), nullptr);
    EXPECT_EQ(list.FindByKey(30)->Id, 300);
    EXPECT_EQ(list.FindByKey(31), nullptr);

    // Removing 30 at index 3 moves 40 from index 4 to 3. With four items left, 4 becomes the first
    // index out of range.
    list.Delete(list.IndexOfKey(30));
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(list.FindByKey(30), nullptr);
    EXPECT_EQ(list.IndexOfKey(40), 3);
    EXPECT_THROW(list.Delete(4), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOfKey(10), -1);
}

TEST(SortedList, KeyFunction) {
    // Ordering by end gives [3,5), [1,7), [0,9), the reverse of their order by start. Key 7 is
    // thus an end, found at index 1.
    const auto key = [](const TRange& r) { return r.EndPos; };
    TSortedList<TRange, decltype(key)> list(key);
    for (const TRange& r : {TRange(0, 9), TRange(5, 3), TRange(1, 7)}) list.Add(r);
    EXPECT_EQ(list.Items(0), TRange(3, 5));
    EXPECT_EQ(list.Items(2), TRange(0, 9));
    EXPECT_EQ(list.IndexOfKey(7), 1);
}

TEST(Range, OrdersItsBounds) {
    // The constructor swaps reversed bounds, so the length comes out as 10 - 4 = 6 and not as a
    // negative number.
    const TRange r(10, 4);
    EXPECT_EQ(r.StartPos, 4);
    EXPECT_EQ(r.EndPos, 10);
    EXPECT_EQ(r.Length(), 6);
    EXPECT_EQ(r.GetKey(), 4);
}

TEST(RangeList, LookupByOffset) {
    const TRangeList<TRange> empty;
    for (int32_t offset : {-1, 0, 5}) {
        EXPECT_EQ(empty.IndexNear(offset), -1);
        EXPECT_EQ(empty.IndexAt(offset), -1);
        EXPECT_EQ(empty.IndexAtOrAfter(offset), -1);
    }
    const TRangeList<TRange> list = MakeList({{0, 5}, {10, 15}, {15, 20}});
    struct Case {
        // near is the last range starting at or before the offset, at is the range containing it,
        // and atOrAfter is the first range ending after it. Offset 7 lies in the gap between [0,5)
        // and [10,15), which gives 0, -1 and 1.
        int32_t offset, near, at, atOrAfter;
    };
    // Ends are exclusive, so offset 15 belongs to [15,20) and not to [10,15). The last entries
    // jump back and forth, so an index remembered from the lookup before may lie on either side of
    // the answer.
    const Case cases[] = {
        {-1, -1, -1, 0}, {0, 0, 0, 0},  {4, 0, 0, 0},  {5, 0, -1, 1}, {7, 0, -1, 1},
        {10, 1, 1, 1},   {14, 1, 1, 1}, {15, 2, 2, 2}, {19, 2, 2, 2}, {20, 2, -1, -1},
        {99, 2, -1, -1}, {12, 1, 1, 1}, {3, 0, 0, 0},  {16, 2, 2, 2}, {8, 0, -1, 1},
    };
    // One list serves all cases, because the index remembered by one lookup has to do no harm to
    // the next.
    for (const Case& c : cases) {
        EXPECT_EQ(list.IndexNear(c.offset), c.near) << "offset " << c.offset;
        EXPECT_EQ(list.IndexAt(c.offset), c.at) << "offset " << c.offset;
        EXPECT_EQ(list.IndexAtOrAfter(c.offset), c.atOrAfter) << "offset " << c.offset;
    }
}

TEST(RangeList, AddJoinsOverlappingRanges) {
    struct Case {
        std::vector<TRange> initial;
        TRange added;
        bool Union;
        int32_t index;
        std::vector<TRange> expected;
    };
    // Overlapping ranges are joined in both modes, touching ones only with Union. Adding {1, 12}
    // to [0,2), [4,6), [8,10), [12,14) swallows the first three and gives [0,12). Plain mode stops
    // there, while Union also takes the touching [12,14) and gives [0,14). The index is that of
    // the range now holding the added one.
    const Case cases[] = {
        {{{5, 10}}, {10, 12}, true, 0, {{5, 12}}},
        {{{5, 10}}, {10, 12}, false, 1, {{5, 10}, {10, 12}}},
        {{{5, 10}}, {11, 12}, true, 1, {{5, 10}, {11, 12}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, {1, 9}, false, 0, {{0, 10}, {12, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, {1, 12}, false, 0, {{0, 12}, {12, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, {1, 12}, true, 0, {{0, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, {2, 4}, true, 0, {{0, 6}, {8, 10}, {12, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}},
         {2, 4},
         false,
         1,
         {{0, 2}, {2, 4}, {4, 6}, {8, 10}, {12, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}},
         {7, 7},
         false,
         2,
         {{0, 2}, {4, 6}, {7, 7}, {8, 10}, {12, 14}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, {9, 13}, false, 2, {{0, 2}, {4, 6}, {8, 14}}},
        {{{10, 20}}, {0, 5}, false, 0, {{0, 5}, {10, 20}}},
        {{{10, 20}, {30, 40}}, {0, 35}, false, 0, {{0, 40}}},
        {{{5, 10}}, {3, 6}, false, 0, {{3, 10}}},
        {{{0, 10}}, {2, 3}, false, 0, {{0, 10}}},
        {{{0, 10}, {20, 30}}, {25, 26}, true, 1, {{0, 10}, {20, 30}}},
        {{{0, 10}, {20, 30}}, {29, 45}, false, 1, {{0, 10}, {20, 45}}},
    };
    for (const Case& c : cases) {
        TRangeList<TRange> list(c.Union);
        for (const TRange& r : c.initial) list.Add(r);
        // The starting ranges also go in through Add, so this makes sure they did not join before
        // the real step.
        ASSERT_EQ(Ranges(list), c.initial);
        EXPECT_EQ(list.Add(c.added), c.index);
        EXPECT_TRUE(list.IsValid());
        EXPECT_EQ(Ranges(list), c.expected);
    }
}

TEST(RangeList, JoinedRangeKeepsTheFieldsOfTheEarliest) {
    TRangeList<TTok> list;
    list.Add({0, 4, 1});
    list.Add({6, 8, 2});
    list.Add({10, 12, 3});
    // [3,11) overlaps all three ranges, and the result runs from the smallest start, 0, to the
    // largest end, 12. Tag 1 stays because that record starts first.
    EXPECT_EQ(list.Add({3, 11, 4}), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).EndPos, 12);
    EXPECT_EQ(list.Items(0).Tag, 1);
    // Now the added range starts first, at -2, so its own Tag 5 replaces the stored 1 while the
    // stored end of 12 is kept.
    EXPECT_EQ(list.Add({-2, 1, 5}), 0);
    EXPECT_EQ(list.Items(0).StartPos, -2);
    EXPECT_EQ(list.Items(0).EndPos, 12);
    EXPECT_EQ(list.Items(0).Tag, 5);
}

// Reference for Add: the new range absorbs every range it overlaps, then all are re-sorted.
std::vector<TRange> AddByModel(std::vector<TRange> ranges, TRange added, bool Union) {
    // The pair is put in order of start, so one comparison of the first end with the second start
    // is enough. For [0,5) and [5,7) that is 5 against 5: a join with Union, none without.
    const auto overlaps = [Union](const TRange& a, const TRange& b) {
        const TRange& first = a.StartPos <= b.StartPos ? a : b;
        const TRange& second = a.StartPos <= b.StartPos ? b : a;
        return Union ? first.EndPos >= second.StartPos : second.StartPos < first.EndPos;
    };
    // The scan begins again after each join, since erase invalidates the iterator and further
    // ranges may overlap as well. It ends after a pass in which nothing was joined.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = ranges.begin(); it != ranges.end(); ++it)
            if (overlaps(*it, added)) {
                added = {std::min(it->StartPos, added.StartPos),
                         std::max(it->EndPos, added.EndPos)};
                ranges.erase(it);
                merged = true;
                break;
            }
    }
    ranges.push_back(added);
    std::sort(ranges.begin(), ranges.end(),
              [](const TRange& a, const TRange& b) { return a.StartPos < b.StartPos; });
    return ranges;
}

TEST(RangeList, RandomAddsAgreeWithModel) {
    std::mt19937 rng(3);
    for (bool Union : {false, true}) {
        for (int round = 0; round < 100; ++round) {
            TRangeList<TRange> list(Union);
            std::vector<TRange> model;
            for (int step = 0; step < 30; ++step) {
                const int32_t start = int32_t(rng() % 200);
                // Lengths run from 1 to 15, so no added range is empty.
                const TRange added(start, start + 1 + int32_t(rng() % 15));
                model = AddByModel(model, added, Union);
                const int32_t index = list.Add(added);
                ASSERT_TRUE(list.IsValid());
                ASSERT_EQ(Ranges(list), model) << "Union " << Union << " adding " << start;
                ASSERT_GE(index, 0);
                // After a join the stored range may be wider than the added one, so the index is
                // checked for containing it, not for equality.
                EXPECT_LE(list.Items(index).StartPos, added.StartPos);
                EXPECT_GE(list.Items(index).EndPos, added.EndPos);
            }
        }
    }
}

TEST(RangeList, TryInsertPlacesOnlyWhereNothingOverlaps) {
    struct Case {
        TRange offered;
        bool accepted;
    };
    // Touching is allowed here: {20, 30} exactly fills the gap between [10,20) and [30,40). An
    // empty range fits at 20, the end of a stored range, but is refused at 30, the start of one.
    const Case cases[] = {
        {{0, 5}, true},    {{0, 10}, true},   {{0, 11}, false},  {{20, 30}, true},
        {{21, 29}, true},  {{25, 31}, false}, {{15, 25}, false}, {{19, 25}, false},
        {{35, 36}, false}, {{30, 30}, false}, {{20, 20}, true},  {{40, 50}, true},
        {{45, 50}, true},  {{5, 40}, false},  {{12, 14}, false}, {{9, 10}, true},
    };
    // The expected results are the same in both modes: even with Union, TryInsert places a
    // touching range as a separate item and joins nothing.
    for (bool Union : {false, true}) {
        for (const Case& c : cases) {
            TRangeList<TRange> list = MakeList({{10, 20}, {30, 40}}, Union);
            std::vector<TRange> expected = Ranges(list);
            if (c.accepted) {
                expected.push_back(c.offered);
                // The accepted range {20, 20} ends where [10,20) does. The stable sort leaves it
                // behind that range because it was pushed last.
                std::stable_sort(
                    expected.begin(), expected.end(),
                    [](const TRange& a, const TRange& b) { return a.EndPos < b.EndPos; });
            }
            EXPECT_EQ(list.TryInsert(c.offered), c.accepted);
            EXPECT_EQ(Ranges(list), expected);
        }
    }
}

TEST(RangeList, AppendRejectsWhatDoesNotFollowTheLast) {
    TRangeList<TRange> list;
    EXPECT_EQ(list.Append({0, 5}), 0);
    EXPECT_EQ(list.Append({5, 7}), 1);
    // The last range ends at 7, so a start of 6 would overlap it. The final check of the test
    // shows that the refused range left the list unchanged.
    EXPECT_THROW(list.Append({6, 9}), std::invalid_argument);
    TRangeList<TTok> backwards;
    EXPECT_THROW(backwards.Append({5, 3, 0}), std::invalid_argument);

    TRangeList<TRange> joined(true);
    joined.Append({0, 5});
    // With Union, touching ranges would have to be one range, so a start equal to the last end is
    // refused and a gap is needed, as with {6, 7} next.
    EXPECT_THROW(joined.Append({5, 7}), std::invalid_argument);
    EXPECT_EQ(joined.Append({6, 7}), 1);
    EXPECT_TRUE(joined.IsValid());
    EXPECT_EQ(Ranges(list), (std::vector<TRange>{{0, 5}, {5, 7}}));
}

TEST(RangeList, MergeWithNextAndDelete) {
    TRangeList<TRange> list = MakeList({{0, 5}, {6, 7}, {8, 9}});
    // The joined range also covers the gap between the two: [0,5) and [6,7) become [0,7).
    EXPECT_EQ(list.MergeWithNext(0), 0);
    EXPECT_EQ(Ranges(list), (std::vector<TRange>{{0, 7}, {8, 9}}));
    // Two ranges remain, so index 1 is the last and has no next one to merge with.
    EXPECT_THROW(list.MergeWithNext(1), std::out_of_range);
    EXPECT_THROW(list.MergeWithNext(-1), std::out_of_range);
    list.Delete(0);
    EXPECT_EQ(Ranges(list), (std::vector<TRange>{{8, 9}}));
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_THROW(static_cast<void>(list.Items(-1)), std::out_of_range);
}

TEST(RangeList, ClearFromPos) {
    struct Case {
        std::vector<TRange> initial;
        int32_t offset;
        int32_t result;
        size_t kept;
    };
    // Ranges ending after the offset are removed, and the result is the smaller of the offset and
    // the first removed start. Offset 7 inside [5,9) gives 5 and keeps one range. Offset 7 in the
    // gap between [0,5) and [10,15) stays 7. Offset 12 equals the last end, so nothing is removed.
    const Case cases[] = {
        {{{0, 5}, {5, 9}, {9, 12}}, 7, 5, 1},   {{{0, 5}, {5, 9}, {9, 12}}, 12, 12, 3},
        {{{0, 5}, {5, 9}, {9, 12}}, 11, 9, 2},  {{{0, 5}, {5, 9}, {9, 12}}, 0, 0, 0},
        {{{0, 5}, {5, 9}, {9, 12}}, -3, -3, 0}, {{{0, 5}, {10, 15}}, 7, 7, 1},
        {{{0, 5}, {10, 15}}, 5, 5, 1},          {{}, 4, 4, 0},
    };
    for (const Case& c : cases) {
        for (bool keep : {false, true}) {
            TRangeList<TRange> list;
            for (const TRange& r : c.initial) list.Append(r);
            // The receiving list starts with a range of its own. This shows that removed ranges
            // replace its contents, while a call that removes nothing leaves it as it was.
            TRangeList<TRange> kept = MakeList({{100, 200}});
            EXPECT_EQ(list.ClearFromPos(c.offset, keep ? &kept : nullptr), c.result);
            const std::vector<TRange> head(c.initial.begin(),
                                           c.initial.begin() + ptrdiff_t(c.kept));
            const std::vector<TRange> tail(c.initial.begin() + ptrdiff_t(c.kept), c.initial.end());
            EXPECT_EQ(Ranges(list), head) << "offset " << c.offset;
            const std::vector<TRange> untouched{{100, 200}};
            EXPECT_EQ(Ranges(kept), keep && !tail.empty() ? tail : untouched)
                << "offset " << c.offset;
        }
    }
}

// Reference lookups by linear scan.
int32_t LinearNear(const std::vector<TRange>& v, int32_t offset) {
    // The scan does not stop at the first hit, so among ranges with equal starts the last one
    // wins.
    int32_t found = -1;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].StartPos <= offset) found = int32_t(i);
    return found;
}
int32_t LinearAt(const std::vector<TRange>& v, int32_t offset) {
    // An empty range cannot satisfy both conditions, so it is never reported as containing an
    // offset.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].StartPos <= offset && offset < v[i].EndPos) return int32_t(i);
    return -1;
}
int32_t LinearAtOrAfter(const std::vector<TRange>& v, int32_t offset) {
    // Ends are in order as well, so the first range ending after the offset is either the one
    // holding it or the next one.
    for (size_t i = 0; i < v.size(); ++i)
        if (offset < v[i].EndPos) return int32_t(i);
    return -1;
}

// Increasing offsets go through the remembered index, random ones through bisection; edits in
// between leave the remembered index pointing anywhere. Ranges may touch or be empty.
TEST(RangeList, LookupsAgreeWithLinearScan) {
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        TRangeList<TRange> list;
        int32_t pos = 0;
        for (size_t n = rng() % 60; n > 0; --n) {
            // A gap of 0 makes ranges touch and a length of 0 makes them empty. Positions never go
            // back, so Append accepts each range.
            pos += int32_t(rng() % 4);
            const int32_t length = int32_t(rng() % 6);
            list.Append({pos, pos + length});
            pos += length;
        }
        for (int pass = 0; pass < 8; ++pass) {
            // The snapshot is taken again for each pass, because the edit at the end of the pass
            // before has changed the list.
            const std::vector<TRange> v = Ranges(list);
            const bool increasing = pass % 2 == 0;
            int32_t offset = -3;
            for (int q = 0; q < 150; ++q) {
                // Increasing offsets advance by 0 to 3, so the same offset can be asked twice
                // running. Random ones run from -4 to pos + 3, which reaches beyond both ends of
                // the list.
                offset = increasing ? offset + int32_t(rng() % 4) : int32_t(rng() % (pos + 8)) - 4;
                ASSERT_EQ(list.IndexNear(offset), LinearNear(v, offset)) << "offset " << offset;
                ASSERT_EQ(list.IndexAt(offset), LinearAt(v, offset)) << "offset " << offset;
                ASSERT_EQ(list.IndexAtOrAfter(offset), LinearAtOrAfter(v, offset))
                    << "offset " << offset;
            }
            // The count is tested first, because an empty list would otherwise lead to a remainder
            // by zero below.
            if (list.Count() > 0 && rng() % 2)
                list.Delete(int32_t(rng() % uint32_t(list.Count())));
            else {
                const int32_t start = int32_t(rng() % uint32_t(pos + 1));
                list.Add({start, start + 1 + int32_t(rng() % 5)});
                // An added range may extend past the old end, and pos has to follow it so that
                // later random offsets still reach the whole list.
                pos = std::max(pos, list.Items(list.Count() - 1).EndPos);
            }
            ASSERT_TRUE(list.IsValid());
        }
    }
}

TEST(RangeCollection, NestedRangesGoToLaterLayers) {
    TRangeCollection<TRange> ranges;
    // Each range takes the first layer where it overlaps nothing. [15,30) overlaps both [0,100)
    // and [10,20), so it opens a third layer although it is not nested in the second range.
    for (const TRange& r : {TRange(0, 100), TRange(10, 20), TRange(15, 30)}) {
        ranges.Add(r);
        ASSERT_TRUE(ranges.IsValid());
    }
    ASSERT_EQ(ranges.Count(), 3);
    EXPECT_EQ(Ranges(ranges.Layers(2)), (std::vector<TRange>{{15, 30}}));

    struct Case {
        int32_t offset;
        int32_t bound;
        std::vector<TRange> found;
    };
    // bound is the next offset after the given one where a range starts or ends, and -1 when none
    // is left. At 5 it is 10, where [10,20) begins; at 16 it is 20, where that range ends.
    const Case cases[] = {
        {16, 20, {{0, 100}, {10, 20}, {15, 30}}},
        {5, 10, {{0, 100}}},
        {25, 30, {{0, 100}, {15, 30}}},
        {-1, 0, {}},
        {99, 100, {{0, 100}}},
        {100, -1, {}},
    };
    for (const Case& c : cases) {
        // The range put in beforehand must survive the call: results are added behind what the
        // vector holds. It is removed again before the comparison.
        std::vector<TRange> found{{7, 7}};
        EXPECT_EQ(ranges.RangesAt(c.offset, found), c.bound) << "offset " << c.offset;
        found.erase(found.begin());
        EXPECT_EQ(found, c.found) << "offset " << c.offset;
    }

    TRangeCollection<TRange> tree;
    for (const TRange& r : {TRange(0, 100), TRange(10, 20), TRange(12, 15), TRange(30, 40),
                            TRange(32, 35), TRange(40, 50)})
        tree.Add(r);
    ASSERT_EQ(tree.Count(), 3);
    EXPECT_EQ(Ranges(tree.Layers(0)), (std::vector<TRange>{{0, 100}}));
    EXPECT_EQ(Ranges(tree.Layers(1)), (std::vector<TRange>{{10, 20}, {30, 40}, {40, 50}}));
    EXPECT_EQ(Ranges(tree.Layers(2)), (std::vector<TRange>{{12, 15}, {32, 35}}));
    std::vector<TRange> span;
    // The span excludes its end, so [32,35) is left out, while [12,15) still reaches past 14.
    // Results come layer by layer, which is why [12,15) follows [30,40).
    tree.RangesInSpan(span, 14, 32);
    EXPECT_EQ(span, (std::vector<TRange>{{0, 100}, {10, 20}, {30, 40}, {12, 15}}));
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.RangesAt(5, span), -1);
}

// Ranges with equal starts may end up in any order. That does no harm here, because the collection
// and the model are fed from the same sorted vector.
bool ByStart(const TRange& a, const TRange& b) {
    return a.StartPos < b.StartPos;
}

// Layers chosen by the fast path for ranges in start order, and by the scan for the others,
// are those of trying every layer in turn; a deep nesting takes one layer a level.
TEST(RangeCollection, LayersAreTheFirstThatTakeTheRange) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<TRange> input;
        for (size_t n = 1 + rng() % 40; n > 0; --n) {
            const int32_t start = int32_t(rng() % 100);
            input.emplace_back(start, start + int32_t(rng() % 30));
        }
        // Odd rounds add in start order and so use the fast path; even rounds keep the random
        // order and reach the scan too.
        if (round % 2) std::sort(input.begin(), input.end(), ByStart);
        TRangeCollection<TRange> ranges;
        std::vector<TRangeList<TRange>> expected;
        for (const TRange& r : input) {
            ranges.Add(r);
            bool placed = false;
            // The assignment inside the condition records success and leaves the loop at the first
            // layer that accepts the range, so later layers are not tried.
            for (TRangeList<TRange>& layer : expected)
                if ((placed = layer.TryInsert(r))) break;
            // A range refused by all layers opens a new one. The list is made without Union, so
            // touching ranges stay separate.
            if (!placed) expected.emplace_back(false).Add(r);
        }
        ASSERT_EQ(ranges.Count(), int32_t(expected.size())) << "round " << round;
        for (int32_t i = 0; i < ranges.Count(); ++i)
            ASSERT_EQ(Ranges(ranges.Layers(i)), Ranges(expected[size_t(i)])) << "round " << round;
    }

    constexpr int32_t kDepth = 100000;
    TRangeCollection<TRange> deep;
    // Each range lies strictly inside the one before, from [0,200000) down to [99999,100001), so
    // none can share a layer. Trying every layer in turn would take about five billion attempts.
    for (int32_t i = 0; i < kDepth; ++i) deep.Add(TRange(i, 2 * kDepth - i));
    deep.Add(TRange(2 * kDepth, 2 * kDepth + 1)); // after all of them: the first layer
    ASSERT_EQ(deep.Count(), kDepth);
    EXPECT_EQ(Ranges(deep.Layers(0)),
              (std::vector<TRange>{{0, 2 * kDepth}, {2 * kDepth, 2 * kDepth + 1}}));
    std::vector<TRange> found;
    // Offset 99999 is the start of the innermost range and lies within all the outer ones, so each
    // layer contributes one range.
    deep.RangesAt(kDepth - 1, found);
    EXPECT_EQ(found.size(), size_t(kDepth));
    // The bounds of nested ranges in the order a publication adds them: each start and end
    // goes between the starts and the ends already there.
    deep.Clear();
    // The pairs close in from both sides: [0,1) and [199999,200000) first, [99999,100000) and
    // [100000,100001) last. None overlap, so one layer holds them all, though each pair goes into
    // the middle of the list.
    for (int32_t i = 0; i < kDepth; ++i) {
        deep.Add(TRange(i, i + 1));
        deep.Add(TRange(2 * kDepth - 1 - i, 2 * kDepth - i));
    }
    ASSERT_EQ(deep.Count(), 1);
    const TRangeList<TRange>& bounds = deep.Layers(0);
    ASSERT_EQ(bounds.Count(), 2 * kDepth);
    for (int32_t i = 0; i < 2 * kDepth; ++i) ASSERT_EQ(bounds.Items(i), TRange(i, i + 1));
    EXPECT_TRUE(deep.IsValid());
    deep.Clear();
    deep.Add(TRange(5, 6));
    deep.Add(TRange(0, 1)); // before the last start: the scan
    EXPECT_EQ(deep.Count(), 1);
}

// Comparing both bounds leaves ties only between identical ranges, so two vectors with the same
// contents sort to the same sequence. By start alone, [3,5) and [3,9) could come out in either
// order.
bool ByBounds(const TRange& a, const TRange& b) {
    return a.StartPos != b.StartPos ? a.StartPos < b.StartPos : a.EndPos < b.EndPos;
}

// Every added range is kept in exactly one layer, so queries must match a scan over all of them.
TEST(RangeCollection, QueriesAgreeWithScanOverAllRanges) {
    std::mt19937 rng(9);
    for (int round = 0; round < 60; ++round) {
        TRangeCollection<TRange> ranges;
        std::vector<TRange> all;
        for (size_t n = rng() % 30; n > 0; --n) {
            const int32_t start = int32_t(rng() % 100);
            const TRange r(start, start + 1 + int32_t(rng() % 30));
            ranges.Add(r);
            all.push_back(r);
            ASSERT_TRUE(ranges.IsValid());
        }
        std::sort(all.begin(), all.end(), ByBounds);
        // The highest possible end is 99 + 30 = 129, so the offsets run from before all ranges to
        // past all of them.
        for (int32_t offset = -2; offset < 135; ++offset) {
            std::vector<TRange> expected;
            int32_t bound = -1;
            for (const TRange& r : all) {
                if (r.EndPos <= offset) continue;
                if (r.StartPos <= offset) expected.push_back(r);
                // A range already open matters next at its end, one still to come at its start,
                // and the nearest of these is the bound. At offset 2, [0,10) offers 10 and [4,6)
                // offers 4, so the bound is 4. No range can offer -1 itself, since starts are at
                // least 0.
                const int32_t b = r.StartPos <= offset ? r.EndPos : r.StartPos;
                if (bound == -1 || b < bound) bound = b;
            }
            std::vector<TRange> found;
            ASSERT_EQ(ranges.RangesAt(offset, found), bound) << "offset " << offset;
            std::sort(found.begin(), found.end(), ByBounds);
            ASSERT_EQ(found, expected) << "offset " << offset;

            // The span may be empty. Even then a range reaching across that point counts: [0,10)
            // is found for 5..5, because it starts before 5 and ends after it.
            const int32_t to = offset + int32_t(rng() % 20);
            expected.clear();
            for (const TRange& r : all)
                if (r.EndPos > offset && r.StartPos < to) expected.push_back(r);
            // The vector still holds the results of RangesAt, which must not mix with those of the
            // span.
            found.clear();
            ranges.RangesInSpan(found, offset, to);
            std::sort(found.begin(), found.end(), ByBounds);
            ASSERT_EQ(found, expected) << "span " << offset << ".." << to;
        }
    }
}

} // namespace
} // namespace kalvet
