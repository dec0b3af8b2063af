// Key mapping: overrides before the default table, the first-key-modifier retry, and the text
// and integer-list forms of the overrides.
#include "text/key_mapping.h"

#include "text/keys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kalvet {
namespace {

// Exercises TSyntKeyMapping, which turns a packed one- or two-key value into a command number.
// KeyToCommand tries the overrides first, then the default table, and, when the first-control-keys
// option is on, tries a two-key value again with the first key's modifier changed on the second.
// The overrides are an ordered list that can be written and read back as text or as a flat integer
// list, and both readers replace what the mapping held.
constexpr uint16_t Shift = kKeyShift;
constexpr uint16_t Ctrl = kKeyCtrl;

// Copies the entries out in index order, so a comparison covers their order as well as their
// values.
std::vector<TecOverKey> OverridesOf(const TSyntKeyMapping& mapping) {
    std::vector<TecOverKey> list;
    for (int32_t i = 0; i < mapping.OverrideCount(); ++i) list.push_back(mapping.Overrides(i));
    return list;
}

TEST(TSyntKeyMapping, OverridesComeBeforeTheDefaultTable) {
    TSyntKeyMapping mapping;
    mapping.SetAsString("(301;4051;0)");
    EXPECT_EQ(mapping.KeyToCommand(Ctrl | 'Q'), 301);
    EXPECT_EQ(mapping.KeyToCommand(Ctrl | 'C'), 301);
    EXPECT_EQ(mapping.AsString(), "(301;4051;0)");

    mapping.AddOverride(900, Ctrl | 'C', 0);
    mapping.AddOverride(901, TwoKeys(Ctrl | 'K', 'Q'), 0);
    EXPECT_EQ(mapping.KeyToCommand(Ctrl | 'C'), 900);
    EXPECT_EQ(mapping.KeyToCommand(TwoKeys(Ctrl | 'K', 'Q')), 901);
    // Overriding one combination that starts with Ctrl+K leaves the default ones with the same
    // first key reachable.
    EXPECT_EQ(mapping.KeyToCommand(TwoKeys(Ctrl | 'K', 'N')), 365);
    // -1 marks a key that starts combinations but has no command yet, unlike the 0 for an unbound
    // key on the next line.
    EXPECT_EQ(mapping.KeyToCommand(Ctrl | 'K'), -1);
    EXPECT_EQ(mapping.KeyToCommand('X'), 0);
}

TEST(TSyntKeyMapping, AsStringWritesDecimalCommandAndHexKeys) {
    TSyntKeyMapping mapping;
    EXPECT_EQ(mapping.AsString(), "");
    // TwoKeys puts the second key in the high 16 bits: K is 0x4B and Ctrl+O is 0x404F, which gives
    // 4B404F, written without leading zeros.
    mapping.AddOverride(374, TwoKeys(Ctrl | 'O', 'K'), 0x8025);
    // A negative command, a zero key and a key with all 32 bits set must survive the round trip.
    mapping.AddOverride(-5, 0, 0xFFFFFFFF);
    EXPECT_EQ(mapping.AsString(), "(374;4B404F;8025)(-5;0;FFFFFFFF)");

    TSyntKeyMapping copy;
    copy.SetAsString(mapping.AsString());
    EXPECT_EQ(OverridesOf(copy), OverridesOf(mapping));
}

TEST(TSyntKeyMapping, SetAsStringReadsGroupsAndSkipsMalformedOnes) {
    struct Case {
        const char* text;
        std::vector<TecOverKey> overrides;
    };
    // Text outside parentheses is ignored, and a group with an empty, unreadable or oversized
    // field is dropped without stopping the groups after it. A missing semicolon is not an error:
    // "(301;4051)" keeps the command and zeroes both keys, and "(301)" zeroes all three values.
    const Case cases[] = {
        {"", {}},
        {"(301;4051;0)(302;4b404f;2E)", {{301, 0x4051, 0}, {302, 0x4B404F, 0x2E}}},
        {" ( 301 ; 4051 ;\t2E ) ", {{301, 0x4051, 0x2E}}},
        {"junk(7;a;b)junk", {{7, 0xA, 0xB}}},
        {"(301;4051)", {{301, 0, 0}}},
        {"(301)", {{0, 0, 0}}},
        {"(x;1;2)(5;1;2)", {{5, 1, 2}}},
        {"(5;zz;1)(6;1;1)", {{6, 1, 1}}},
        {"(5;1;2;3)", {}}, // the third field is "2;3"
        {"(5;1;)", {}},
        {"()", {}},
        {"(5;1;100000000)", {}}, // more than 32 bits
        {"(5;-1;0)", {}},
        {"(1;2;3)(5;1;2", {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        TSyntKeyMapping mapping;
        // This entry must be gone after the call, even for empty text.
        mapping.AddOverride(999, 1, 1);
        mapping.SetAsString(c.text);
        EXPECT_EQ(OverridesOf(mapping), c.overrides) << c.text;
    }
}

TEST(TSyntKeyMapping, KeyInfoHoldsTriplesAndDropsAnIncompleteOne) {
    TSyntKeyMapping mapping;
    EXPECT_TRUE(mapping.KeyInfo().empty());
    mapping.AddOverride(304, 0x8008, 0);
    // 0x80000001 does not fit a signed 32-bit value, so it travels as the same bits, reading as
    // -2147483647, and must come back unchanged.
    mapping.AddOverride(432, 0xA024, 0x80000001);
    const std::vector<int32_t> info = mapping.KeyInfo();
    EXPECT_EQ(info, (std::vector<int32_t>{304, 0x8008, 0, 432, 0xA024, int32_t(0x80000001)}));

    TSyntKeyMapping restored;
    restored.SetKeyInfo(info);
    EXPECT_EQ(OverridesOf(restored), OverridesOf(mapping));

    // Five numbers make one full triple; the 4 and 5 are left over.
    const std::vector<int32_t> incomplete{1, 2, 3, 4, 5};
    restored.SetKeyInfo(incomplete);
    EXPECT_EQ(OverridesOf(restored), (std::vector<TecOverKey>{{1, 2, 3}}));
}

TEST(TSyntKeyMapping, UseFirstControlKeys) {
    struct Case {
        uint32_t keys;
        int32_t without, with;
    };
    // In the first case the second key 0x404B loses its Ctrl bit and becomes 0x4B, which matches
    // 374. The change also works the other way: after Ctrl+K, a plain J gains Ctrl and finds
    // override 800. A first key without a modifier, such as X, gives nothing to change.
    const Case cases[] = {
        {TwoKeys(Ctrl | 'O', Ctrl | 'K'), 0, 374},
        {TwoKeys(Ctrl | 'K', Ctrl | 'N'), 0, 365},
        {TwoKeys(Ctrl | 'O', 'K'), 374, 374},
        {TwoKeys(Ctrl | 'K', 'J'), 0, 800},              // override bound to Ctrl+K, Ctrl+J
        {TwoKeys(Ctrl | 'O', Ctrl | Shift | 'K'), 0, 0}, // Shift stays on the second key
        {TwoKeys(Ctrl | 'O', 'X'), 0, 0},
        {TwoKeys('X', 'K'), 0, 0},
        {Ctrl | 'K', -1, -1},
    };
    TSyntKeyMapping mapping;
    mapping.AddOverride(800, TwoKeys(Ctrl | 'K', Ctrl | 'J'), 0);
    for (const Case& c : cases) {
        mapping.SetUseFirstControlKeys(false);
        EXPECT_EQ(mapping.KeyToCommand(c.keys), c.without) << std::hex << c.keys;
        mapping.SetUseFirstControlKeys(true);
        EXPECT_EQ(mapping.KeyToCommand(c.keys), c.with) << std::hex << c.keys;
    }
}

TEST(TSyntKeyMapping, EditingFindingAndAssign) {
    TSyntKeyMapping source;
    source.AddOverride(301, Ctrl | 'Q', 0);
    source.AddOverride(302, Ctrl | 'W', 0);
    source.AddOverride(301, Ctrl | 'R', 0);
    source.SetUseFirstControlKeys(true);
    ASSERT_NE(source.FindOverride(301), nullptr);
    // Command 301 has two entries, and the one added first is found.
    EXPECT_EQ(source.FindOverride(301)->Key1, uint32_t{Ctrl | 'Q'});
    EXPECT_EQ(source.FindOverride(303), nullptr);
    EXPECT_THROW((void)source.Overrides(3), std::out_of_range);

    TSyntKeyMapping target;
    // Assign must replace this entry, not append to it.
    target.AddOverride(1, 2, 3);
    target.Assign(source);
    EXPECT_EQ(OverridesOf(target), OverridesOf(source));
    EXPECT_TRUE(target.UseFirstControlKeys());
    target.ClearOverrides();
    EXPECT_EQ(target.OverrideCount(), 0);
    // The lists are separate copies, so clearing the target leaves the source whole.
    EXPECT_EQ(source.OverrideCount(), 3);
}

} // namespace
} // namespace kalvet
