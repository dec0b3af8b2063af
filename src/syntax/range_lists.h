// Position-ordered containers of the analysis and the editor: bisection over a sorted array, a
// list sorted by an integer key, a list of non-overlapping ranges and a set of layered ranges.
#pragma once

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kalvet {

// Answer of SearchSorted. Found: Index is a matching item. Not found: Index is the last item
// before the key, -1 when there is none (always -1 for an empty list).
struct TSearchResult {
    bool Found = false;
    int32_t Index = -1;

    friend bool operator==(const TSearchResult&, const TSearchResult&) = default;
};

// Bisection over items 0..count-1 ordered by key. compare(index, key) is negative when the item
// lies before the key, positive when it lies after it and 0 when it matches.
template <class Key, class Compare>
[[nodiscard]] TSearchResult SearchSorted(int32_t count, Compare&& compare, const Key& key) {
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (hi >= lo) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = compare(mid, key);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else
            return {true, mid};
    }
    int32_t index = std::min(lo, count - 1);
    if (index >= 0 && compare(index, key) > 0) --index;
    return {false, index};
}

// A character range [StartPos, EndPos) of text offsets; its key is StartPos.
struct TRange {
    int32_t StartPos = 0;
    int32_t EndPos = 0; // invariant: StartPos <= EndPos

    TRange() = default;
    // The bounds may be given in either order.
    TRange(int32_t a, int32_t b) : StartPos(std::min(a, b)), EndPos(std::max(a, b)) {}

    [[nodiscard]] int32_t Length() const { return EndPos - StartPos; }
    [[nodiscard]] int32_t GetKey() const { return StartPos; }

    friend bool operator==(const TRange&, const TRange&) = default;
};

// A record a range list can hold: a small value with public int32_t StartPos and EndPos (end
// exclusive). Tokens and other ranges of the analysis carry their own fields beside them.
template <class R>
concept RangeRecord = std::movable<R> && requires(R r) {
    { r.StartPos } -> std::convertible_to<int32_t>;
    { r.EndPos } -> std::convertible_to<int32_t>;
};

// Key of an item that has a GetKey() member.
struct TGetKey {
    template <class T>
    [[nodiscard]] int32_t operator()(const T& item) const {
        return item.GetKey();
    }
};

// Items held by value in ascending key order; items with equal keys stay in the order the
// bisection placed them. Move-only: these lists get large and are never meant to be copied.
template <class T, class KeyFn = TGetKey>
class TSortedList {
public:
    explicit TSortedList(KeyFn key = KeyFn()) : key_(std::move(key)) {}
    TSortedList(const TSortedList&) = delete;
    TSortedList& operator=(const TSortedList&) = delete;
    TSortedList(TSortedList&&) noexcept = default;
    TSortedList& operator=(TSortedList&&) noexcept = default;

    [[nodiscard]] int32_t Count() const { return int32_t(items_.size()); }
    // Throws std::out_of_range outside [0, Count). Changing the key of an item breaks the order.
    [[nodiscard]] const T& Items(int32_t index) const { return items_[CheckIndex(index)]; }
    [[nodiscard]] T& Items(int32_t index) { return items_[CheckIndex(index)]; }
    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }

    // Appends without search when the key is not below the last key, otherwise inserts after
    // the item the bisection stops at; an item with a key equal to existing ones lands after
    // one of them. Returns the new item's index.
    int32_t Add(T item) {
        const int32_t key = key_(item);
        if (items_.empty() || key >= key_(items_.back())) {
            items_.push_back(std::move(item));
            return Count() - 1;
        }
        const int32_t at = Search(key).Index + 1;
        items_.insert(items_.begin() + at, std::move(item));
        return at;
    }

    // Index of an item with that key, -1 when there is none.
    [[nodiscard]] int32_t IndexOfKey(int32_t key) const {
        const TSearchResult r = Search(key);
        return r.Found ? r.Index : -1;
    }
    // An item with that key, nullptr when there is none.
    [[nodiscard]] const T* FindByKey(int32_t key) const {
        const int32_t i = IndexOfKey(key);
        return i < 0 ? nullptr : &items_[size_t(i)];
    }
    [[nodiscard]] T* FindByKey(int32_t key) {
        const int32_t i = IndexOfKey(key);
        return i < 0 ? nullptr : &items_[size_t(i)];
    }

    // Throws std::out_of_range outside [0, Count).
    void Delete(int32_t index) { items_.erase(items_.begin() + CheckIndex(index)); }
    void Clear() { items_.clear(); }

    // Keys are in ascending order.
    [[nodiscard]] bool IsValid() const {
        return std::is_sorted(items_.begin(), items_.end(),
                              [this](const T& a, const T& b) { return key_(a) < key_(b); });
    }

private:
    [[nodiscard]] size_t CheckIndex(int32_t index) const {
        if (index < 0 || index >= Count()) throw std::out_of_range("TSortedList index");
        return size_t(index);
    }
    [[nodiscard]] TSearchResult Search(int32_t key) const {
        return SearchSorted(
            Count(),
            [this](int32_t i, int32_t k) {
                const int32_t itemKey = key_(items_[size_t(i)]);
                return int(itemKey > k) - int(itemKey < k);
            },
            key);
    }

    std::vector<T> items_; // invariant: keys ascending
    [[no_unique_address]] KeyFn key_;
};

// Lookups over any ordered, non-overlapping sequence of ranges given by count and an
// accessor get(i); remembered holds the last bisection result between calls.

// The last range that starts at or before offset, -1 when none does. Offsets asked in
// increasing order are answered from the remembered index without bisection.
template <class Get>
[[nodiscard]] int32_t RangeIndexNear(int32_t count, const Get& get, int32_t offset,
                                     int32_t& remembered) {
    const int32_t c = remembered;
    if (c >= 0 && c < count - 1 && offset >= get(c).StartPos) {
        if (offset < get(c + 1).StartPos) return c;
        if (c >= count - 2 || offset < get(c + 2).StartPos) return c + 1;
    }
    remembered = SearchSorted(
                     count,
                     [&get](int32_t i, int32_t pos) {
                         const auto& r = get(i);
                         return pos < r.StartPos ? 1 : pos >= r.EndPos ? -1 : 0;
                     },
                     offset)
                     .Index;
    return remembered;
}

// The range that contains offset, -1 when none does.
template <class Get>
[[nodiscard]] int32_t RangeIndexAt(int32_t count, const Get& get, int32_t offset,
                                   int32_t& remembered) {
    const int32_t i = RangeIndexNear(count, get, offset, remembered);
    return i == -1 || offset < get(i).EndPos ? i : -1;
}

// The range that contains offset or else the first one after it, -1 when there is none.
template <class Get>
[[nodiscard]] int32_t RangeIndexAtOrAfter(int32_t count, const Get& get, int32_t offset,
                                          int32_t& remembered) {
    const int32_t i = RangeIndexNear(count, get, offset, remembered);
    if (i == -1) return count == 0 ? -1 : 0;
    if (offset < get(i).EndPos) return i;
    return i < count - 1 ? i + 1 : -1;
}

// Non-overlapping ranges held by value in ascending order, with lookup by text offset. Two
// ranges overlap when the later starts before the earlier ends; with Union they also overlap
// when they touch, so a Union list keeps a gap between neighbours and Add joins touching
// ranges. Move-only: these lists get large and are never meant to be copied.
//
// TryInsert leaves a run of unused slots where it inserted, so that a series of insertions at
// neighbouring places in the middle (the ends of nested ranges published in start order)
// shifts no items; every other member closes that gap first and sees one contiguous array.
template <RangeRecord R = TRange>
class TRangeList {
public:
    explicit TRangeList(bool Union = false) : union_(Union) {}
    TRangeList(const TRangeList&) = delete;
    TRangeList& operator=(const TRangeList&) = delete;
    TRangeList(TRangeList&&) noexcept = default;
    TRangeList& operator=(TRangeList&&) noexcept = default;

    [[nodiscard]] bool Union() const { return union_; }
    [[nodiscard]] int32_t Count() const { return int32_t(items_.size() - gapLength_); }

    // Throws std::out_of_range outside [0, Count). Changing the bounds of a range must keep
    // the list ordered and non-overlapping.
    [[nodiscard]] const R& Items(int32_t index) const {
        CloseGap();
        return items_[CheckIndex(index)];
    }
    [[nodiscard]] R& Items(int32_t index) {
        CloseGap();
        return items_[CheckIndex(index)];
    }
    // The last range, without closing the gap; Count must be positive.
    [[nodiscard]] const R& Back() const { return At(Count() - 1); }
    [[nodiscard]] auto begin() const {
        CloseGap();
        return items_.cbegin();
    }
    [[nodiscard]] auto end() const {
        CloseGap();
        return items_.cend();
    }

    // Inserts the range, joining it with every range it overlaps (the joined range keeps the
    // fields of the earliest one and the largest end). A range that does not overlap the last
    // one is appended without search. Returns the index of the range that holds it.
    int32_t Add(R range) {
        CloseGap();
        if (items_.empty() || !Overlaps(items_.back().EndPos, range.StartPos)) {
            items_.push_back(std::move(range));
            return Count() - 1;
        }
        const int32_t i = IndexNear(range.StartPos);
        items_.insert(items_.begin() + (i + 1), std::move(range));
        int32_t j = i + 1;
        if (i != -1 && Overlaps(items_[size_t(i)].EndPos, items_[size_t(i + 1)].StartPos))
            j = MergeWithNext(i);
        while (j + 1 < Count() &&
               Overlaps(items_[size_t(j)].EndPos, items_[size_t(j + 1)].StartPos))
            j = MergeWithNext(j);
        return j;
    }

    // Appends a range the caller knows lies after the last one without overlapping it; throws
    // std::invalid_argument otherwise. Returns its index.
    int32_t Append(R range) {
        CloseGap();
        if (range.StartPos > range.EndPos ||
            (!items_.empty() && Overlaps(items_.back().EndPos, range.StartPos)))
            throw std::invalid_argument("TRangeList::Append: range does not follow the last");
        items_.push_back(std::move(range));
        return Count() - 1;
    }

    // Inserts the range where it overlaps nothing, without joining; false (list unchanged)
    // when it would overlap a range or would start within the last one. Touching ranges are
    // accepted, also in a Union list, so only Add keeps the Union gap.
    bool TryInsert(R range) {
        const int32_t n = Count();
        if (n > 0 && range.StartPos < At(n - 1).EndPos) {
            if (range.StartPos >= At(n - 1).StartPos) return false;
            // Range i is the first that ends after the new start, so the one before it cannot
            // overlap; only range i can.
            const int32_t i = RangeIndexAtOrAfter(
                n, [this](int32_t k) -> const R& { return At(k); }, range.StartPos, remembered_);
            if (At(i).StartPos < range.EndPos) return false;
            InsertAt(i, std::move(range));
            return true;
        }
        if (gapLength_ > 0)
            InsertAt(n, std::move(range));
        else
            items_.push_back(std::move(range));
        return true;
    }

    // Extends range index to the larger of its end and the next one's and removes the next
    // one. Throws std::out_of_range unless 0 <= index < Count - 1. Returns index.
    int32_t MergeWithNext(int32_t index) {
        CloseGap();
        if (index < 0 || index >= Count() - 1)
            throw std::out_of_range("TRangeList::MergeWithNext index");
        R& r = items_[size_t(index)];
        r.EndPos = std::max(r.EndPos, items_[size_t(index + 1)].EndPos);
        items_.erase(items_.begin() + (index + 1));
        return index;
    }

    // Removes the ranges that end after offset. Returns the smaller of offset and the start of
    // the first removed range (offset when none is removed). keepList, when given and when
    // something is removed, is cleared and receives the removed ranges in order; it must not be
    // this list. When nothing is removed keepList is left as it was.
    int32_t ClearFromPos(int32_t offset, TRangeList* keepList = nullptr) {
        CloseGap();
        const int32_t i = IndexAtOrAfter(offset);
        if (i == -1) return offset;
        const int32_t result = std::min(offset, items_[size_t(i)].StartPos);
        const auto first = items_.begin() + i;
        if (keepList) {
            keepList->CloseGap();
            keepList->items_.assign(std::make_move_iterator(first),
                                    std::make_move_iterator(items_.end()));
        }
        items_.erase(first, items_.end());
        return result;
    }

    // Throws std::out_of_range outside [0, Count).
    void Delete(int32_t index) {
        CloseGap();
        items_.erase(items_.begin() + CheckIndex(index));
    }
    void Clear() {
        items_.clear();
        gap_ = gapLength_ = 0;
    }

    // The last range that starts at or before offset, -1 when none does. Offsets asked in
    // increasing order are answered from the remembered index without bisection.
    [[nodiscard]] int32_t IndexNear(int32_t offset) const {
        CloseGap();
        return RangeIndexNear(Count(), Getter(), offset, remembered_);
    }

    // The range that contains offset, -1 when none does.
    [[nodiscard]] int32_t IndexAt(int32_t offset) const {
        CloseGap();
        return RangeIndexAt(Count(), Getter(), offset, remembered_);
    }

    // The range that contains offset or else the first one after it, -1 when there is none.
    [[nodiscard]] int32_t IndexAtOrAfter(int32_t offset) const {
        CloseGap();
        return RangeIndexAtOrAfter(Count(), Getter(), offset, remembered_);
    }

    // Every range has StartPos <= EndPos, and no two neighbours overlap under the Union rule.
    [[nodiscard]] bool IsValid() const {
        CloseGap();
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].StartPos > items_[i].EndPos) return false;
            if (i > 0 && Overlaps(items_[i - 1].EndPos, items_[i].StartPos)) return false;
        }
        return true;
    }

private:
    [[nodiscard]] auto Getter() const {
        return [this](int32_t i) -> const R& { return items_[size_t(i)]; };
    }
    [[nodiscard]] size_t CheckIndex(int32_t index) const {
        if (index < 0 || index >= Count()) throw std::out_of_range("TRangeList index");
        return size_t(index);
    }
    // Whether a range starting at laterStart overlaps an earlier one ending at earlierEnd.
    [[nodiscard]] bool Overlaps(int32_t earlierEnd, int32_t laterStart) const {
        return union_ ? earlierEnd >= laterStart : laterStart < earlierEnd;
    }

    // Range index while a gap may be open.
    [[nodiscard]] const R& At(int32_t index) const {
        return items_[size_t(index < gap_ ? index : index + gapLength_)];
    }
    // Puts the range before range index (Count: at the end) through the gap, moving the gap
    // there first; a new gap, an eighth of the list, is opened when none is left.
    void InsertAt(int32_t index, R range) {
        if (gapLength_ == 0) {
            gapLength_ = int32_t(items_.size() / 8) + 16;
            items_.insert(items_.begin() + index, size_t(gapLength_), R());
            gap_ = index;
        } else if (index < gap_) {
            std::move_backward(items_.begin() + index, items_.begin() + gap_,
                               items_.begin() + gap_ + gapLength_);
            gap_ = index;
        } else if (index > gap_) {
            std::move(items_.begin() + gap_ + gapLength_, items_.begin() + index + gapLength_,
                      items_.begin() + gap_);
            gap_ = index;
        }
        items_[size_t(gap_)] = std::move(range);
        ++gap_;
        --gapLength_;
    }
    // Removes the unused slots, so that items_ holds exactly the ranges.
    void CloseGap() const {
        if (gapLength_ == 0) return;
        items_.erase(items_.begin() + gap_, items_.begin() + gap_ + gapLength_);
        gap_ = gapLength_ = 0;
    }

    // invariant: see IsValid; while gapLength_ > 0 the slots [gap_, gap_ + gapLength_) are
    // unused and the ranges are the others in order
    mutable std::vector<R> items_;
    mutable int32_t gap_ = 0;
    mutable int32_t gapLength_ = 0;
    bool union_ = false;
    // Last answer of IndexNear that came from bisection. Any value is safe: it is used only
    // after checking it against the current ranges.
    mutable int32_t remembered_ = -1;
};

// Possibly overlapping ranges held as non-overlapping layers (range lists without Union) in
// creation order. Ranges added in start order put enclosing ranges in earlier layers and
// nested ones in later layers. Move-only.
template <RangeRecord R = TRange>
class TRangeCollection {
public:
    TRangeCollection() = default;
    TRangeCollection(const TRangeCollection&) = delete;
    TRangeCollection& operator=(const TRangeCollection&) = delete;
    TRangeCollection(TRangeCollection&&) noexcept = default;
    TRangeCollection& operator=(TRangeCollection&&) noexcept = default;

    [[nodiscard]] int32_t Count() const { return int32_t(layers_.size()); }
    // Throws std::out_of_range outside [0, Count).
    [[nodiscard]] const TRangeList<R>& Layers(int32_t index) const {
        if (index < 0 || index >= Count()) throw std::out_of_range("TRangeCollection index");
        return layers_[size_t(index)];
    }

    // Puts the range into the first layer that takes it without overlap, or into a new layer.
    // Ranges added in start order cost O(log Count): no layer's last range starts after the
    // new one, so the first layer that takes it is the first whose last range ends at or
    // before its start (a deep nesting of n ranges would otherwise cost n^2 / 2 tries).
    void Add(R range) {
        if (range.StartPos >= maxStart_) {
            maxStart_ = range.StartPos;
            const int32_t i = FirstEndingBy(range.StartPos);
            if (i >= 0) {
                layers_[size_t(i)].TryInsert(std::move(range)); // appends: it ends by the start
                SetLastEnd(i);
                return;
            }
        } else {
            for (size_t i = 0; i < layers_.size(); ++i) {
                if (!layers_[i].TryInsert(range)) continue;
                SetLastEnd(int32_t(i));
                return;
            }
        }
        layers_.emplace_back(false).Add(std::move(range));
        SetLastEnd(Count() - 1);
    }

    void Clear() {
        layers_.clear();
        lastEnds_.clear();
        leaves_ = 0;
        maxStart_ = INT32_MIN;
    }

    // Appends copies of the ranges that contain offset to list, layer by layer. Returns the
    // nearest boundary after offset among the layers (the end of a containing range or the
    // start of the next range), -1 when no layer has a range there or later.
    int32_t RangesAt(int32_t offset, std::vector<R>& list) const {
        int32_t bound = -1;
        for (const TRangeList<R>& layer : layers_) {
            const int32_t i = layer.IndexAtOrAfter(offset);
            if (i == -1) continue;
            const R& r = layer.Items(i);
            int32_t b = r.StartPos;
            if (offset >= r.StartPos) {
                list.push_back(r);
                b = r.EndPos;
            }
            if (bound == -1 || b < bound) bound = b;
        }
        return bound;
    }

    // Appends copies of the ranges that end after from and start before to, layer by layer.
    void RangesInSpan(std::vector<R>& list, int32_t from, int32_t to) const {
        for (const TRangeList<R>& layer : layers_) {
            const int32_t i = layer.IndexAtOrAfter(from);
            if (i == -1) continue;
            for (auto it = layer.begin() + i; it != layer.end() && it->StartPos < to; ++it)
                list.push_back(*it);
        }
    }

    // Every layer is a valid list without Union.
    [[nodiscard]] bool IsValid() const {
        return std::all_of(layers_.begin(), layers_.end(), [](const TRangeList<R>& layer) {
            return !layer.Union() && layer.IsValid();
        });
    }

private:
    // The least end of a last range among the layers, as a tree: node k covers its children
    // 2k and 2k + 1, the layers are the leaves from leaves_ on; missing layers hold INT32_MAX.
    [[nodiscard]] int32_t FirstEndingBy(int32_t offset) const {
        if (lastEnds_.empty() || lastEnds_[1] > offset) return -1;
        size_t k = 1;
        while (k < leaves_) k = lastEnds_[2 * k] <= offset ? 2 * k : 2 * k + 1;
        return int32_t(k - leaves_);
    }
    void SetLastEnd(int32_t layer) {
        if (size_t(layer) >= leaves_) {
            // Twice the leaves: the old tree becomes the left half of the new one.
            const size_t old = leaves_;
            leaves_ = std::max<size_t>(1, 2 * leaves_);
            std::vector<int32_t> grown(2 * leaves_, INT32_MAX);
            for (size_t i = 0; i < old; ++i) grown[leaves_ + i] = lastEnds_[old + i];
            lastEnds_ = std::move(grown);
            for (size_t k = leaves_ - 1; k >= 1; --k)
                lastEnds_[k] = std::min(lastEnds_[2 * k], lastEnds_[2 * k + 1]);
        }
        const TRangeList<R>& list = layers_[size_t(layer)];
        size_t k = leaves_ + size_t(layer);
        lastEnds_[k] = list.Count() > 0 ? list.Back().EndPos : INT32_MAX;
        for (k /= 2; k >= 1; k /= 2)
            lastEnds_[k] = std::min(lastEnds_[2 * k], lastEnds_[2 * k + 1]);
    }

    std::vector<TRangeList<R>> layers_; // invariant: see IsValid
    std::vector<int32_t> lastEnds_;     // the tree of FirstEndingBy; empty without layers
    size_t leaves_ = 0;
    int32_t maxStart_ = INT32_MIN; // largest start added since the last Clear
};

} // namespace kalvet
