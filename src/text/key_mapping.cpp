// Key mapping: override lookup before the default command table, the first-key-modifier
// retry, and the text and integer-list forms of the overrides.
#include "text/key_mapping.h"

#include "text/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace kalvet {
namespace {

// Resolves key combinations for one editor, trying its own overrides before the default command
// table, and converts those overrides to and from text and integer lists. Lookups go through
// KeyToCommand, which calls Lookup and may call it once more with changed modifiers. Reading text
// splits it into groups that ParseGroup converts with Trim and ToNumber. The order of the
// overrides is kept throughout, since the first one that answers wins. Registered users are told
// from the destructor so they can drop their pointer.
[[nodiscard]] std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// The whole of the trimmed text as a number in base.
template <typename T>
[[nodiscard]] std::optional<T> ToNumber(std::string_view text, int base) {
    // from_chars does not skip leading blanks, so they have to go first.
    text = Trim(text);
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // The end check rejects trailing characters, as in "12x". Empty text and values that do not
    // fit T fail through ec.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// One "Command;Key1;Key2" group; every field present must convert. The third field is everything
// after the second ';'. With two fields only the command is set, with one field nothing is.
[[nodiscard]] std::optional<TecOverKey> ParseGroup(std::string_view group) {
    const size_t first = group.find(';');
    if (first == std::string_view::npos) {
        // The number is checked but then dropped: "12" gives an override with command 0 and no
        // keys, which matches nothing.
        if (!ToNumber<int32_t>(group, 10)) return std::nullopt;
        return TecOverKey{};
    }
    const auto command = ToNumber<int32_t>(group.substr(0, first), 10);
    const size_t second = group.find(';', first + 1);
    // Without a second ';' the count wraps to a very large number, and substr cuts it to the rest
    // of the group.
    const auto key1 = ToNumber<uint32_t>(group.substr(first + 1, second - first - 1), 16);
    if (!command || !key1) return std::nullopt;
    // Key1 is dropped here but had to convert: "5;41" gives command 5 without keys, while "5;zz"
    // is rejected.
    if (second == std::string_view::npos) return TecOverKey{*command, 0, 0};
    // A fourth field makes the group fail, because "42;43" is not one hex number.
    const auto key2 = ToNumber<uint32_t>(group.substr(second + 1), 16);
    if (!key2) return std::nullopt;
    return TecOverKey{*command, *key1, *key2};
}

} // namespace

TSyntKeyMapping::~TSyntKeyMapping() {
    // A user may remove itself while being told, so work on a copy.
    const std::vector<IKeyMappingUser*> users = users_;
    // users_ still exists in the destructor body, so a user may call RemoveUser from this
    // notification.
    for (IKeyMappingUser* user : users) user->KeyMappingDestroyed(*this);
}

// Repeats are not checked; for a shared key the earlier override wins.
void TSyntKeyMapping::AddOverride(int32_t Command, uint32_t Key1, uint32_t Key2) {
    overrides_.push_back({Command, Key1, Key2});
}

const TecOverKey& TSyntKeyMapping::Overrides(int32_t index) const {
    if (index < 0 || index >= OverrideCount())
        throw std::out_of_range("override index " + std::to_string(index) + " out of range");
    return overrides_[size_t(index)];
}

const TecOverKey* TSyntKeyMapping::FindOverride(int32_t Command) const {
    const auto it = std::find_if(overrides_.begin(), overrides_.end(),
                                 [Command](const TecOverKey& o) { return o.Command == Command; });
    // The pointer refers into overrides_ and must not be used after the overrides change.
    return it == overrides_.end() ? nullptr : &*it;
}

// The users stay as they are, because they refer to this mapping and not to source.
void TSyntKeyMapping::Assign(const TSyntKeyMapping& source) {
    if (&source == this) return;
    overrides_ = source.overrides_;
    useFirstControlKeys_ = source.useFirstControlKeys_;
}

std::string TSyntKeyMapping::AsString() const {
    std::string text;
    for (const TecOverKey& o : overrides_) {
        // The longest group, with -2147483648 and two keys of eight digits, takes 31 characters
        // and the terminator. Command 5 with key 0x41 gives "(5;41;0)".
        char group[48];
        std::snprintf(group, sizeof group, "(%d;%X;%X)", int(o.Command), unsigned(o.Key1),
                      unsigned(o.Key2));
        text += group;
    }
    return text;
}

void TSyntKeyMapping::SetAsString(std::string_view text) {
    // Cleared before parsing, so text without a usable group leaves no overrides.
    overrides_.clear();
    for (size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        const size_t close = text.find(')', open + 1);
        // A group that is never closed ends the reading; the groups before it are kept.
        if (close == std::string_view::npos) break;
        if (const auto o = ParseGroup(text.substr(open + 1, close - open - 1)))
            overrides_.push_back(*o);
        // The search resumes after the closing bracket, so a '(' inside a group does not start
        // another one.
        open = close;
    }
}

std::vector<int32_t> TSyntKeyMapping::KeyInfo() const {
    std::vector<int32_t> values;
    values.reserve(overrides_.size() * 3);
    for (const TecOverKey& o : overrides_) {
        values.push_back(o.Command);
        // The cast keeps the bits: a key above 0x7FFFFFFF is stored as a negative number, and
        // SetKeyInfo turns it back.
        values.push_back(int32_t(o.Key1));
        values.push_back(int32_t(o.Key2));
    }
    return values;
}

void TSyntKeyMapping::SetKeyInfo(std::span<const int32_t> values) {
    overrides_.clear();
    // Adding 3 to i avoids subtracting from the size, which would wrap for fewer than three
    // values.
    for (size_t i = 0; i + 3 <= values.size(); i += 3)
        overrides_.push_back({values[i], uint32_t(values[i + 1]), uint32_t(values[i + 2])});
}

// An override adds keys to a command without removing its default ones. An override's -1 also
// counts as an answer and hides a default command on that single key.
int32_t TSyntKeyMapping::Lookup(uint32_t Keys) const {
    for (const TecOverKey& o : overrides_)
        if (const int32_t answer = MatchKeys(o.Command, o.Key1, o.Key2, Keys)) return answer;
    return DefaultCommands().KeyToCommand(Keys);
}

int32_t TSyntKeyMapping::KeyToCommand(uint32_t Keys) const {
    const int32_t answer = Lookup(Keys);
    // Only a two-key combination that found nothing is tried again.
    if (answer != 0 || !useFirstControlKeys_ || Keys < 0x10000) return answer;
    // The first key's modifiers, moved onto the second key.
    const uint32_t firstModifiers = (Keys & kKeyModifiers) << 16;
    // Without modifiers on the first key the second lookup would repeat the first.
    if (firstModifiers == 0) return 0;
    // Modifier bits lie above the key code, so a second key with one of them is at least
    // kKeyShift.
    const bool secondHasModifiers = (Keys >> 16) >= kKeyShift;
    // Ctrl+K, N is retried as Ctrl+K, Ctrl+N. With Ctrl+K, Shift+N there is no Ctrl to take away,
    // so the same combination is looked up again.
    return Lookup(secondHasModifiers ? Keys & ~firstModifiers : Keys | firstModifiers);
}

void TSyntKeyMapping::AddUser(IKeyMappingUser& user) {
    // A user listed twice would be told twice.
    if (std::find(users_.begin(), users_.end(), &user) == users_.end()) users_.push_back(&user);
}

void TSyntKeyMapping::RemoveUser(IKeyMappingUser& user) {
    std::erase(users_, &user);
}

} // namespace kalvet
