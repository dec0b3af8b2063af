// Key-down dispatch: two-key combinations with the pending first key, character suppression,
// input clients, incremental search and the editor's key mapping.
#include "text/key_dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kalvet {
namespace {

// Presses go in through KeyDown, mostly by way of Press and Send, and the results are compared
// with expected TKeyDownResult values. The dispatcher carries a pending first key from one press
// to the next, so the order of presses within a test matters and separate scenarios use their own
// dispatcher. While incremental search is active it gets the key ahead of the input clients.
// Otherwise the clients are offered it first, and then the command is looked up in the attached
// mapping or, without one, in the default table.
struct Press {
    uint16_t virtualKey;
    bool shift = false, ctrl = false, alt = false;
};

// The third value is set although nothing is pending, because a key that ran a command must not
// also type its character.
TKeyDownResult Command(int32_t command) {
    return {command, false, true, false, false};
}
// A first key has no command yet, but its character is already suppressed.
const TKeyDownResult kPending{0, true, true, false, false};
const TKeyDownResult kNothing{};

TKeyDownResult Send(TKeyDispatcher& dispatcher, const Press& p) {
    return dispatcher.KeyDown(p.virtualKey, p.shift, p.ctrl, p.alt);
}

TEST(TKeyDispatcher, SequencesThroughTheDefaultTable) {
    struct Step {
        Press press;
        TKeyDownResult result;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A second key that completes nothing still uses up the first: after Ctrl+O and X, a following
    // K gives nothing instead of 374. Modifiers count in the lookup, so digit 3 gives 404 with
    // Ctrl and 414 with Ctrl+Shift.
    const Case cases[] = {
        {"Ctrl+O then K", {{{'O', false, true}, kPending}, {{'K'}, Command(374)}}},
        {"Ctrl+O then X types x",
         {{{'O', false, true}, kPending}, {{'X'}, kNothing}, {{'K'}, kNothing}}},
        {"Ctrl held while the second key comes",
         {{{vkControl, false, true}, kNothing},
          {{'K', false, true}, kPending},
          {{vkControl, false, true}, kNothing},
          {{'N'}, Command(365)}}},
        {"Ctrl+K then Ctrl+N has no command",
         {{{'K', false, true}, kPending}, {{'N', false, true}, kNothing}}},
        {"undo keys",
         {{{'Z', false, true}, Command(304)}, {{vkBack, false, false, true}, Command(304)}}},
        {"bookmarks", {{{'3', true, true}, Command(414)}, {{'3', false, true}, Command(404)}}},
        {"Del reaches the editor", {{{vkDelete}, Command(332)}}},
        {"bare modifiers and code 0",
         {{{vkShift, true}, kNothing}, {{vkMenu, false, false, true}, kNothing}, {{0}, kNothing}}},
        {"plain letter", {{{'A'}, kNothing}}},
        {"column selection", {{{vkLeft, true, false, true}, Command(201)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeyDispatcher dispatcher;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Send(dispatcher, c.steps[i].press), c.steps[i].result) << "step " << i;
        // None of the sequences may leave a half-finished combination behind.
        EXPECT_EQ(dispatcher.PendingKey(), 0u);
    }
}

TEST(TKeyDispatcher, KeepsThePendingFirstKeyAcrossBareModifiers) {
    TKeyDispatcher dispatcher;
    (void)dispatcher.KeyDown('O', false, true, false);
    // The pending value is the key with its modifier bits: 0x4000 for Ctrl plus 0x4F for O.
    EXPECT_EQ(dispatcher.PendingKey(), 0x404Fu);
    (void)dispatcher.KeyDown(vkShift, true, true, false);
    EXPECT_EQ(dispatcher.PendingKey(), 0x404Fu);
    (void)dispatcher.KeyDown('Q', false, false, false);
    EXPECT_EQ(dispatcher.PendingKey(), 0u);
}

struct Client : IKeyInputClient {
    uint16_t claims;
    // Refused keys are recorded too, so the list shows who was asked and in what order.
    std::vector<uint16_t> offered;
    explicit Client(uint16_t claimed) : claims(claimed) {}
    bool TakeKey(uint16_t key) override {
        offered.push_back(key);
        return key == claims;
    }
};

TEST(TKeyDispatcher, InputClientsAreOfferedKeysFirst) {
    TKeyDispatcher dispatcher;
    Client first(kKeyCtrl | 'C');
    Client second(kKeyCtrl | 'Q');
    dispatcher.AddInputClient(first);
    dispatcher.AddInputClient(second);
    // Adding a client again keeps its place: second is still not asked about Ctrl+C below, and one
    // removal is enough to take first out.
    dispatcher.AddInputClient(first);

    const TKeyDownResult taken{0, false, true, true, false};
    EXPECT_EQ(dispatcher.KeyDown('C', false, true, false), taken);
    EXPECT_EQ(second.offered, std::vector<uint16_t>{});
    EXPECT_EQ(dispatcher.KeyDown('Q', false, true, false), taken);
    EXPECT_EQ(first.offered, (std::vector<uint16_t>{0x4043, 0x4051}));

    // The second key of a combination offers the clients the first key again.
    EXPECT_EQ(dispatcher.KeyDown('O', false, true, false), kPending);
    EXPECT_EQ(dispatcher.KeyDown('K', false, false, false), Command(374));
    // The two 0x404F entries come from the Ctrl+O press and from the K press; K itself (0x004B) is
    // not offered.
    EXPECT_EQ(second.offered, (std::vector<uint16_t>{0x4051, 0x404F, 0x404F}));

    dispatcher.RemoveInputClient(first);
    // With first gone and second declining, Ctrl+C falls through to its default command.
    EXPECT_EQ(dispatcher.KeyDown('C', false, true, false), Command(301));
}

TEST(TKeyDispatcher, IncrementalSearchTakesKeysWhileActive) {
    TKeyDispatcher dispatcher;
    // This client claims key 0, which is not pressed here, so it merely records.
    Client client(0);
    dispatcher.AddInputClient(client);
    bool active = false;
    // The callback captures the flag by reference, so changing active switches the mode for the
    // next press.
    dispatcher.SetIncSearchActive([&active] { return active; });

    EXPECT_EQ(dispatcher.KeyDown('O', false, true, false), kPending);
    active = true;
    const TKeyDownResult toSearch{0, false, false, false, true};
    EXPECT_EQ(dispatcher.KeyDown('K', false, false, false), toSearch);
    EXPECT_EQ(dispatcher.KeyDown(vkDelete, false, false, false), toSearch);
    // The single offer is the Ctrl+O from before the search; keys sent to the search bypass the
    // clients.
    EXPECT_EQ(client.offered.size(), 1u);
    active = false;
    // The pending Ctrl+O outlived both search keys, so K still completes the combination.
    EXPECT_EQ(dispatcher.KeyDown('K', false, false, false), Command(374));
}

TEST(TKeyDispatcher, LooksUpThroughTheKeyMappingUntilItIsDestroyed) {
    TKeyDispatcher dispatcher;
    // The mapping lives on the heap so that it can be destroyed while the dispatcher still refers
    // to it.
    auto mapping = std::make_unique<TSyntKeyMapping>();
    mapping->SetAsString("(301;4051;0)");
    mapping->SetUseFirstControlKeys(true);
    dispatcher.SetKeyMapping(mapping.get());

    EXPECT_EQ(dispatcher.KeyDown('Q', false, true, false), Command(301));
    EXPECT_EQ(dispatcher.KeyDown('C', false, true, false), Command(301));
    EXPECT_EQ(dispatcher.KeyDown('O', false, true, false), kPending);
    // Ctrl+O, Ctrl+K is not bound as such; the first-control-keys option lets it match Ctrl+O, K.
    EXPECT_EQ(dispatcher.KeyDown('K', false, true, false), Command(374));

    mapping.reset();
    // Destroying the mapping must clear the dispatcher's pointer, or the next key press would read
    // freed memory.
    EXPECT_EQ(dispatcher.KeyMapping(), nullptr);
    EXPECT_EQ(dispatcher.KeyDown('Q', false, true, false), kNothing);
}

// This is the opposite order of destruction: the mapping outlives its dispatcher and must accept
// another one afterwards.
TEST(TKeyDispatcher, DispatcherGoingFirstLeavesTheMappingUsable) {
    TSyntKeyMapping mapping;
    {
        TKeyDispatcher dispatcher;
        dispatcher.SetKeyMapping(&mapping);
    }
    TKeyDispatcher other;
    other.SetKeyMapping(&mapping);
    other.SetKeyMapping(nullptr);
    // Detaching with null brings back the default table, where Ctrl+C is 301.
    EXPECT_EQ(other.KeyDown('C', false, true, false), Command(301));
}

TEST(OfferedToWindowShortcuts, AllButDelete) {
    EXPECT_FALSE(OfferedToWindowShortcuts(vkDelete));
    for (uint16_t key : {uint16_t(vkInsert), uint16_t(vkBack), uint16_t('D'), uint16_t(vkF1)})
        EXPECT_TRUE(OfferedToWindowShortcuts(key)) << key;
}

} // namespace
} // namespace kalvet
