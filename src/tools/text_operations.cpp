// Text functions of the tools (first-letter case, markup case, line numbers, relative paths).
#include "tools/text_operations.h"

#include "platform/codepage.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kalvet {

std::string ChangeFirstLetterCase(std::string_view text, bool upper, bool inner) {
    std::string result(text);
    auto change = [upper](char& c) { c = upper ? UpperChar(c) : LowerChar(c); };
    if (result.empty()) return result;
    if (!inner) change(result[0]);
    // Iterative, so that a long selection full of spaces cannot exhaust the stack: each step
    // changes the character after a space and goes on from the one after that.
    size_t from = 0;
    for (;;) {
        const size_t space = result.find(' ', from);
        if (space == std::string::npos || space + 1 >= result.size()) break;
        change(result[space + 1]);
        from = space + 2;
    }
    return result;
}

std::string HtmlCase(std::string_view text, bool upper) {
    return upper ? UpperCase(text) : LowerCase(text);
}

std::optional<int32_t> ParseLineNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated wide and saturated: any number of digits is a number, clamped at the end.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), kLimit);
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:" at the start of a path, else nothing.
std::string_view DrivePart(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? path.substr(0, 2) : std::string_view();
}

// The segments of the folder part of a path without its drive; the file name goes to name.
std::vector<std::string_view> FolderSegments(std::string_view path, std::string_view& name) {
    path.remove_prefix(DrivePart(path).size());
    std::vector<std::string_view> segments;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) continue;
        segments.push_back(path.substr(start, i - start));
        start = i + 1;
    }
    name = path.substr(start);
    return segments;
}

// Equal without regard to letter case: ASCII letters, and other letters where both names
// are wholly in the code page.
bool SameNameCI(std::string_view a, std::string_view b) {
    if (a == b) return true;
    int64_t lostA = 0, lostB = 0;
    const std::string ansiA = Utf8ToAnsi(a, &lostA), ansiB = Utf8ToAnsi(b, &lostB);
    return lostA == 0 && lostB == 0 && SameTextCI(ansiA, ansiB);
}

std::string WithSlashes(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace

std::string RelativeFilePath(std::string_view document, std::string_view target) {
    const std::string_view documentDrive = DrivePart(document), targetDrive = DrivePart(target);
    if (!SameNameCI(documentDrive, targetDrive)) return WithSlashes(target);
    const bool ignoreCase = !documentDrive.empty();
    std::string_view documentName, targetName;
    const std::vector<std::string_view> from = FolderSegments(document, documentName);
    const std::vector<std::string_view> to = FolderSegments(target, targetName);
    size_t common = 0;
    while (common < from.size() && common < to.size() &&
           (ignoreCase ? SameNameCI(from[common], to[common]) : from[common] == to[common]))
        ++common;
    std::string result;
    for (size_t i = common; i < from.size(); ++i) result += "../";
    for (size_t i = common; i < to.size(); ++i) {
        result += to[i];
        result += '/';
    }
    result += targetName;
    return WithSlashes(result);
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t Utf8SequenceLength(std::string_view s) {
    const auto b0 = uint8_t(s[0]);
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto b = uint8_t(s[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        out += '%';
        out += kHex[uint8_t(c) >> 4];
        out += kHex[uint8_t(c) & 15];
    }
}

} // namespace

std::string HtmlPathText(std::string_view path) {
    std::string result;
    result.reserve(path.size());
    while (!path.empty()) {
        const size_t length = Utf8SequenceLength(path);
        if (length == 0) {
            AppendEscaped(result, path.substr(0, 1));
            path.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = path.substr(0, length);
        int64_t lost = 0;
        const std::string ansi = Utf8ToAnsi(sequence, &lost);
        if (lost == 0 && ansi.size() == 1)
            result += ansi[0] == '\\' ? '/' : ansi[0];
        else
            AppendEscaped(result, sequence);
        path.remove_prefix(length);
    }
    return result;
}

} // namespace kalvet
