// A table of words looked up ignoring case: each word, kept in upper case, gets a number
// from 0 in the order of adding, found again from any text by open addressing.
#pragma once

#include "platform/codepage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

class TUpperWords {
public:
    // The number of the word, added if it is new; -1 for an empty word, which no text finds.
    int32_t Add(std::string_view word) {
        if (word.empty()) return -1;
        if (const int32_t n = Find(word); n >= 0) return n;
        FWords.push_back(UpperCase(word));
        FMaxSize = std::max(FMaxSize, word.size());
        if (FWords.size() * 2 > FSlots.size())
            Rehash(std::max<size_t>(8, FSlots.size() * 2));
        else
            Place(FWords.size() - 1);
        return static_cast<int32_t>(FWords.size()) - 1;
    }
    // The number of the word equal to text ignoring case, or -1.
    [[nodiscard]] int32_t Find(std::string_view text) const {
        if (text.empty() || text.size() > FMaxSize) return -1;
        const size_t mask = FSlots.size() - 1;
        for (size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
            const int32_t w = FSlots[i];
            if (w == 0) return -1;
            const std::string& word = FWords[size_t(w) - 1];
            if (word.size() == text.size() &&
                std::equal(word.begin(), word.end(), text.begin(),
                           [](char u, char c) { return u == UpperChar(c); }))
                return w - 1;
        }
    }
    [[nodiscard]] size_t Count() const { return FWords.size(); }
    [[nodiscard]] size_t MaxSize() const { return FMaxSize; }
    void Clear() {
        FWords.clear();
        FSlots.clear();
        FMaxSize = 0;
    }

private:
    static uint64_t Hash(std::string_view text) {
        uint64_t h = 14695981039346656037ull;
        for (const char c : text) h = (h ^ static_cast<uint8_t>(UpperChar(c))) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    void Place(size_t n) {
        const size_t mask = FSlots.size() - 1;
        size_t i = Hash(FWords[n]) & mask;
        while (FSlots[i] != 0) i = (i + 1) & mask;
        FSlots[i] = static_cast<int32_t>(n) + 1;
    }
    void Rehash(size_t size) {
        FSlots.assign(size, 0);
        for (size_t n = 0; n < FWords.size(); ++n) Place(n);
    }

    std::vector<std::string> FWords; // in upper case
    std::vector<int32_t> FSlots;     // a word's number + 1; 0 for a free slot
    size_t FMaxSize = 0;
};

} // namespace kalvet
