// The property store: stored texts, loading and saving through the registry-like store and
// INI files, path resolution, copying to registered components and removal notifications.
#include "settings/props_manager.h"

#include "platform/codepage.h"
#include "settings/font.h"
#include "settings/prop_builders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// --- Test components -----------------------------------------------------------------------

enum class TTabMode : uint8_t { tmSpaces, tmTabs, tmSmart };
// A name's position is the enumerator's value, so the list must follow the order of TTabMode:
// tmSmart is 2 and is stored as the third name. This table and the next hold the same text, so
// only their being separate objects lets a copy tell the two types apart.
const TEnumInfo kTabModeInfo{"TTabMode", {"tmSpaces", "tmTabs", "tmSmart"}};
// Same names, another type: not copied onto TTabMode.
const TEnumInfo kOtherTabModeInfo{"TTabMode", {"tmSpaces", "tmTabs", "tmSmart"}};
// Here a name's position is a bit number instead of a value. The set soOverwrite | soKeepSelMode
// is 2 | 8 = 10, bits 1 and 3, and is stored as "soOverwrite,soKeepSelMode".
const TEnumInfo kOptionsInfo{"TTestOptions",
                             {"soAutoIndent", "soOverwrite", "soSmartCaret", "soKeepSelMode"}};
// Each constant is 1 shifted left by the index of its name in kOptionsInfo. Adding or moving an
// option means changing both lists together, or the stored texts name the wrong bits.
constexpr uint32_t soAutoIndent = 1, soOverwrite = 2, soSmartCaret = 4, soKeepSelMode = 8;
// The value is 1 | 4 = 5. It serves both as the field's initial value and as the declared default
// of the property, and the tests tell "left alone" from "cleared" by it.
constexpr uint32_t kDefaultOptions = soAutoIndent | soSmartCaret;

// An object property that holds a font of its own, which gives the tests paths of three segments
// such as LineNumbers.Font.Color and a nested object for whole-object copies.
class TLineNumbers final : public TPersistent {
public:
    bool Visible = false;
    TFont Font;
    static const TClassInfo& StaticClassInfo() {
        using C = TLineNumbers;
        // A function-local static is built on the first call, so a class info that refers to
        // another one, here TFont's, finds it ready whatever the initialization order of the
        // source files. Later calls return the same object.
        static const TClassInfo info{
            "TLineNumbers",
            nullptr,
            {Props<C>::Bool(
                 "Visible", [](const C& o) { return o.Visible; },
                 [](C& o, bool v) { o.Visible = v; }, false),
             ObjProp<C>("Font", TFont::StaticClassInfo(), [](C& o) -> TFont& { return o.Font; })}};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// The item type of the Markers collection. A new marker has clNone, so a test can see which item a
// copy by index has changed.
class TMarker final : public TPersistent {
public:
    TColor Color = clNone;
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info{"TMarker",
                                     nullptr,
                                     {Props<TMarker>::Color(
                                         "Color", [](const TMarker& o) { return o.Color; },
                                         [](TMarker& o, TColor v) { o.Color = v; }, clNone)}};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// The items are held by pointer, so a reference returned by Add stays valid when the vector grows
// and ends only with Clear or with the collection itself. The path test keeps such a reference to
// compare addresses.
class TMarkers {
public:
    [[nodiscard]] int32_t Count() const { return int32_t(FItems.size()); }
    // The index is checked by at: one past the end throws std::out_of_range, and a negative one
    // does too, since it becomes a huge size_t.
    TMarker& Items(int32_t i) { return *FItems.at(size_t(i)); }
    TMarker& Add() { return *FItems.emplace_back(std::make_unique<TMarker>()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TMarker>> FItems;
};

// Stands in for the editor: the kinds of properties the editor settings use.
class TTestEditor final : public TComponent {
public:
    using TComponent::TComponent;
    // The initial values repeat the defaults declared in the class info below. Keep the two in
    // step: tests take a freshly made editor as the picture of untouched settings.
    TColor Color = clWindow;
    bool ReplaceMode = false;
    int32_t UndoLimit = 100;
    TTabMode TabMode = TTabMode::tmTabs;
    uint32_t Options = kDefaultOptions;
    std::string Title;
    std::vector<std::string> Lines;
    TFont Font;
    TLineNumbers LineNumbers;
    TMarkers Markers;

    static const TClassInfo& StaticClassInfo() {
        using C = TTestEditor;
        // The object and collection getters return references, so a resolved path leads to the
        // live object inside the editor and writing through it changes the editor. Options is
        // declared with IntPropDef directly because its value is a plain bit mask, which the
        // setter narrows from int64_t to uint32_t.
        static const TClassInfo info{
            "TTestEditor",
            &TComponent::StaticClassInfo(),
            {
                Props<C>::Color(
                    "Color", [](const C& o) { return o.Color; },
                    [](C& o, TColor v) { o.Color = v; }, clWindow),
                Props<C>::Bool(
                    "ReplaceMode", [](const C& o) { return o.ReplaceMode; },
                    [](C& o, bool v) { o.ReplaceMode = v; }, false),
                Props<C>::Int(
                    "UndoLimit", [](const C& o) { return o.UndoLimit; },
                    [](C& o, int32_t v) { o.UndoLimit = v; }, 100),
                Props<C>::Enum(
                    "TabMode", kTabModeInfo, [](const C& o) { return o.TabMode; },
                    [](C& o, TTabMode v) { o.TabMode = v; }, TTabMode::tmTabs),
                IntPropDef<C>(
                    "Options", TPropKind::Set, [](const C& o) { return o.Options; },
                    [](C& o, int64_t v) { o.Options = uint32_t(v); }, kDefaultOptions,
                    &kOptionsInfo),
                Props<C>::Str(
                    "Title", [](const C& o) -> const std::string& { return o.Title; },
                    [](C& o, const std::string& v) { o.Title = v; }),
                ListProp<C>(
                    "Lines", [](const C& o) -> const std::vector<std::string>& { return o.Lines; },
                    [](C& o, const std::vector<std::string>& v) { o.Lines = v; }),
                ObjProp<C>("Font", TFont::StaticClassInfo(), [](C& o) -> TFont& { return o.Font; }),
                ObjProp<C>("LineNumbers", TLineNumbers::StaticClassInfo(),
                           [](C& o) -> TLineNumbers& { return o.LineNumbers; }),
                CollProp<C>("Markers", TMarker::StaticClassInfo(),
                            [](C& o) -> TMarkers& { return o.Markers; }),
            }};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Properties named like the editor's, of other types.
class TOtherEditor final : public TComponent {
public:
    using TComponent::TComponent;
    // The C++ type is the same as in TTestEditor, but the class info below describes it with
    // kOtherTabModeInfo, and that is enough for a copy between the two to be refused.
    TTabMode TabMode = TTabMode::tmTabs;
    // The text looks like the editor's integer default, yet the property kind is a string, so a
    // copy of UndoLimit must leave it at "100".
    std::string UndoLimit = "100";
    TFont Font;
    static const TClassInfo& StaticClassInfo() {
        using C = TOtherEditor;
        static const TClassInfo info{
            "TOtherEditor",
            &TComponent::StaticClassInfo(),
            {
                Props<C>::Enum(
                    "TabMode", kOtherTabModeInfo, [](const C& o) { return o.TabMode; },
                    [](C& o, TTabMode v) { o.TabMode = v; }, TTabMode::tmTabs),
                Props<C>::Str(
                    "UndoLimit", [](const C& o) -> const std::string& { return o.UndoLimit; },
                    [](C& o, const std::string& v) { o.UndoLimit = v; }),
                ObjProp<C>("Font", TFont::StaticClassInfo(), [](C& o) -> TFont& { return o.Font; }),
            }};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TTestToolBar final : public TComponent {
public:
    // The owner and the name together make the bar reachable: a path such as tbrEdit.Top finds it
    // by name among the components of the window. With a null owner it can be reached by no such
    // path.
    TTestToolBar(TComponent* owner, std::string name) : TComponent(owner) {
        Name = std::move(name);
    }
    bool Visible = true;
    int32_t Top = 0;
    int32_t Left = 0;
    static const TClassInfo& StaticClassInfo() {
        using C = TTestToolBar;
        static const TClassInfo info{
            "TTestToolBar",
            &TComponent::StaticClassInfo(),
            {Props<C>::Bool(
                 "Visible", [](const C& o) { return o.Visible; },
                 [](C& o, bool v) { o.Visible = v; }, true),
             Props<C>::Int(
                 "Top", [](const C& o) { return o.Top; }, [](C& o, int32_t v) { o.Top = v; }, 0),
             Props<C>::Int(
                 "Left", [](const C& o) { return o.Left; }, [](C& o, int32_t v) { o.Left = v; },
                 0)}};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Plays the part of a dialog control whose state is a setting, reached by a path like
// cbHtmlUpperCase.Checked through the dialog that owns it.
class TTestCheckBox final : public TComponent {
public:
    TTestCheckBox(TComponent* owner, std::string name) : TComponent(owner) {
        Name = std::move(name);
    }
    bool Checked = false;
    static const TClassInfo& StaticClassInfo() {
        using C = TTestCheckBox;
        static const TClassInfo info{"TTestCheckBox",
                                     &TComponent::StaticClassInfo(),
                                     {Props<C>::Bool(
                                         "Checked", [](const C& o) { return o.Checked; },
                                         [](C& o, bool v) { o.Checked = v; }, false)}};
        return info;
    }
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// The caller holds the component although it also has an owner. Tests declare the result after the
// owner, so it is destroyed first and the owner is still alive when it goes.
std::unique_ptr<TComponent> NamedComponent(TComponent* owner, const std::string& name) {
    auto c = std::make_unique<TComponent>(owner);
    c->Name = name;
    return c;
}

// --- Fixture -------------------------------------------------------------------------------

const std::string kSection = "Software\\Tobel Morvane\\KalvetPro";
// Font and LineNumbers.Font name whole objects and stand for several stored values, the other
// paths for one value each. Markers is not listed, so nothing done with this list touches the
// collection.
const std::vector<std::string> kEditorLines = {
    "Color", "ReplaceMode", "UndoLimit",           "TabMode",          "Options",
    "Title", "Lines",       "LineNumbers.Visible", "LineNumbers.Font", "Font"};

// Binary mode keeps the \r\n pairs that the INI checks look for. A file that cannot be opened
// gives an empty string, so a comparison with expected text fails instead of throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every test keeps its settings in a folder of its own, as the config home.
class PropsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/kalvet-props-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        Dir = name;
        // The old value is copied before setenv runs, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) OldConfigHome = old;
        ::setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
        Manager.IniSection = kSection;
        // The callback only collects messages, so tests can count them. It captures the fixture,
        // which contains Manager and therefore outlives it.
        Manager.OnStorageError = [this](const std::string& m) { Errors.push_back(m); };
    }
    void TearDown() override {
        // The optional separates a variable that was not set from one set to an empty text, so the
        // environment is put back exactly for the tests that follow in the same process.
        if (OldConfigHome)
            ::setenv("XDG_CONFIG_HOME", OldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // With an error code remove_all does not throw for a file it cannot delete, so cleaning up
        // cannot turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    static std::string RegistryFile() { return RegistryFileName(TRegistryRoot::CurrentUser); }
    // Opens the file anew on every call and so sees what a save really wrote, not what a manager
    // holds in memory. "<missing>" keeps an absent value apart from a stored empty text, which is
    // a legitimate text for an empty set.
    static std::string Stored(const std::string& name) {
        return TRegistryStorage(RegistryFile()).ReadString(kSection, name).value_or("<missing>");
    }
    // Loads the registry file, lets the caller change it and saves it, so values the caller does
    // not touch are kept. A failed ASSERT leaves only this function; the calling test records the
    // failure and goes on.
    template <class F>
    static void Store(F&& change) {
        TRegistryStorage reg(RegistryFile());
        change(reg);
        std::string error;
        ASSERT_TRUE(reg.Save(&error)) << error;
    }

    std::string Dir;
    std::optional<std::string> OldConfigHome;
    std::vector<std::string> Errors;
    // Declared last and so destroyed first, while Errors still exists for its callback. It also
    // outlives the local components of a test body, which is why their destruction has to remove
    // them from it.
    TPropsManager Manager;
};

// Gives the editor values away from its defaults, so a property that a save, load or copy skips
// shows up as a difference. Options becomes 2 | 8 = 10, which shares no bit with the default 5.
void MakeDistinct(TTestEditor& e) {
    e.Color = clHighlight;
    e.ReplaceMode = true;
    e.UndoLimit = 250;
    e.TabMode = TTabMode::tmSmart;
    e.Options = soOverwrite | soKeepSelMode;
    // The title is kept in the ANSI code page, hence the conversion from UTF-8. The equals sign
    // and the brackets are INI syntax, so they check that a value is not cut or taken for a
    // section header.
    e.Title = Utf8ToAnsi("Zażółć gęślą jaźń = [x]");
    // The empty line in the middle must survive both storage forms: the single text with line ends
    // in the registry file and the numbered items in the INI file.
    e.Lines = {"one", "", "three"};
    e.Font.SetName("Courier New");
    e.Font.SetHeight(-13);
    e.Font.SetStyle(fsBold | fsItalic);
    e.Font.SetPitch(TFontPitch::fpFixed);
    e.LineNumbers.Visible = true;
    e.LineNumbers.Font.SetColor(clRed);
}

// EXPECT rather than ASSERT, so one run reports all the differing properties. It covers the paths
// of kEditorLines and leaves out Name and Markers; a path added there needs a line here.
void ExpectSameSettings(const TTestEditor& a, const TTestEditor& b) {
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.ReplaceMode, b.ReplaceMode);
    EXPECT_EQ(a.UndoLimit, b.UndoLimit);
    EXPECT_EQ(a.TabMode, b.TabMode);
    EXPECT_EQ(a.Options, b.Options);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_EQ(a.Font.Data(), b.Font.Data());
    EXPECT_EQ(a.LineNumbers.Visible, b.LineNumbers.Visible);
    EXPECT_EQ(a.LineNumbers.Font.Data(), b.LineNumbers.Font.Data());
}

// --- Loading and saving --------------------------------------------------------------------

TEST_F(PropsManagerTest, WithoutTemplateNothingIsLoadedSavedOrCopied) {
    // The order matters: the list is set while there is no template, so each call that follows has
    // paths to work on but no object to resolve them against.
    Manager.SetProperties(kEditorLines);
    Manager.SaveProps();
    Manager.LoadProps();
    Manager.ApplyTemplate();
    EXPECT_FALSE(fs::exists(RegistryFile()));

    TTestEditor editor;
    editor.UndoLimit = 7;
    Manager.AddComponent(&editor);
    EXPECT_EQ(Manager.RegisteredComponents(), std::vector<TComponent*>{&editor});
    // Registration works without a template, but no copy takes place: 7 would have become
    // something else if a default had been written over it.
    EXPECT_EQ(editor.UndoLimit, 7);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PropsManagerTest, SavedTextsOfEveryKindLoadBack) {
    TTestEditor templ;
    templ.Name = "smTemplate";
    MakeDistinct(templ);
    Manager.SetTemplate(&templ);
    Manager.SetProperties(kEditorLines);
    Manager.SaveProps();

    // The exact stored texts are a file format that existing settings depend on. Colours are
    // written as signed numbers: clHighlight is -16777216 + 13 = -16777203. In Lines each line,
    // the last one too, is followed by \r\n, so three lines give three line ends.
    const std::pair<const char*, std::string> texts[] = {
        {"Color", "-16777203"}, // a system colour has the top bit set
        {"ReplaceMode", "True"},
        {"UndoLimit", "250"},
        {"TabMode", "tmSmart"},
        {"Options", "soOverwrite,soKeepSelMode"},
        {"Title", templ.Title},
        {"Lines", "one\r\n\r\nthree\r\n"},
        {"LineNumbers.Visible", "True"},
        {"LineNumbers.Font.Color", "255"},
        {"Font.Name", "Courier New"},
        {"Font.Height", "-13"},
        {"Font.Charset", "1"},
        {"Font.Pitch", "fpFixed"},
        {"Font.Style", "fsBold,fsItalic"},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(Stored(name), text) << name;

    // A fresh editor starts at the defaults, so equality with templ after the load can come only
    // from the stored texts.
    TTestEditor loaded;
    loaded.Name = "smTemplate";
    Manager.SetTemplate(&loaded);
    Manager.LoadProps();
    ExpectSameSettings(loaded, templ);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(PropsManagerTest, FontPathsExpandToTheSevenFontValues) {
    TTestEditor templ; // a default font: Orientation and Pitch at their defaults too
    Manager.SetTemplate(&templ);
    Manager.SetProperties({"Font", "LineNumbers.Font"});
    Manager.SaveProps();
    std::vector<std::string> expected;
    // Two prefixes times seven names make 14 entries. The vectors are compared in order, so the
    // font's values must come before those of LineNumbers.Font, with the names in the order given
    // here.
    for (const char* prefix : {"Font.", "LineNumbers.Font."})
        for (const char* name :
             {"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Style"})
            expected.push_back(std::string(prefix) + name);
    EXPECT_EQ(TRegistryStorage(RegistryFile()).ReadSection(kSection), expected);
}

TEST_F(PropsManagerTest, FontStyleTextsAndTheEmptySet) {
    // One round trip for a style: what is set, the text it is stored as and what a load makes of
    // an editor that has another style.
    struct Case {
        TFontStyles style;
        const char* text;
        TFontStyles loadedIntoStrikeOut; // an empty text leaves the style as it was
    };
    const Case cases[] = {
        {0, "", fsStrikeOut},
        {fsBold | fsItalic, "fsBold,fsItalic", fsBold | fsItalic},
        {fsUnderline | fsStrikeOut, "fsUnderline,fsStrikeOut", fsUnderline | fsStrikeOut},
    };
    for (const Case& c : cases) {
        TTestEditor templ;
        templ.Font.SetStyle(c.style);
        Manager.SetTemplate(&templ);
        Manager.SetProperties({"Font.Style"});
        Manager.SaveProps();
        EXPECT_EQ(Stored("Font.Style"), c.text);

        TTestEditor loaded;
        // Starting from strike-out makes the empty case visible: a load that cleared the style
        // would give 0, while one that skips the empty text leaves fsStrikeOut.
        loaded.Font.SetStyle(fsStrikeOut);
        Manager.SetTemplate(&loaded);
        Manager.LoadProps();
        EXPECT_EQ(loaded.Font.Style(), c.loadedIntoStrikeOut) << c.text;
    }
}

TEST_F(PropsManagerTest, EmptyStoredSetKeepsTheBuiltInOptions) {
    TTestEditor templ;
    templ.Options = 0; // every option switched off
    Manager.SetTemplate(&templ);
    Manager.SetProperties({"Options"});
    Manager.SaveProps();
    EXPECT_EQ(Stored("Options"), "");

    // The new editor begins with 5. The stored text is empty and is skipped on loading, so
    // switching every option off does not survive a restart: the value is 5 again and not 0.
    TTestEditor next;
    Manager.SetTemplate(&next);
    Manager.LoadProps();
    EXPECT_EQ(next.Options, kDefaultOptions);

    // Brackets and blanks are accepted when reading, and "[]" is an empty set that does apply.
    const std::pair<const char*, uint32_t> cases[] = {
        {"[ soOverwrite , soKeepSelMode ]", soOverwrite | soKeepSelMode},
        {"[]", 0u},
    };
    for (const auto& [text, options] : cases) {
        Store([&](TRegistryStorage& reg) { reg.WriteString(kSection, "Options", text); });
        // Resetting to 5 before each load keeps the cases independent. The first then gives 2 | 8
        // = 10 and the second 0; without the reset a skipped load could pass on the value left by
        // the previous case.
        next.Options = kDefaultOptions;
        Manager.LoadProps();
        EXPECT_EQ(next.Options, options) << text;
    }
}

// One bad stored value, of the wrong text or the wrong type, leaves that property as it was
// and every other one is still loaded; so do paths that lead nowhere.
TEST_F(PropsManagerTest, BadStoredValueAffectsOnlyItsProperty) {
    // The text from get is compared only with that of a default editor, not with the stored one,
    // so it may take any form. For Options, storing soOverwrite gives "2" against the default "5".
    // The good text must lead to a value other than the default, or the check for a loaded
    // property fails.
    struct Prop {
        const char* name;
        const char* good;
        std::function<std::string(const TTestEditor&)> get;
    };
    const std::vector<Prop> props = {
        {"Color", "255", [](const TTestEditor& e) { return std::to_string(e.Color); }},
        {"ReplaceMode", "True", [](const TTestEditor& e) { return e.ReplaceMode ? "True" : "-"; }},
        {"UndoLimit", "7", [](const TTestEditor& e) { return std::to_string(e.UndoLimit); }},
        {"TabMode", "tmSmart",
         [](const TTestEditor& e) { return e.TabMode == TTabMode::tmSmart ? "tmSmart" : "-"; }},
        {"Options", "soOverwrite", [](const TTestEditor& e) { return std::to_string(e.Options); }},
        {"Lines", "a\r\n", [](const TTestEditor& e) { return e.Lines.empty() ? "-" : e.Lines[0]; }},
        {"Font.Pitch", "fpFixed",
         [](const TTestEditor& e) {
             return e.Font.Pitch() == TFontPitch::fpFixed ? "fpFixed" : "-";
         }},
        {"Font.Name", "Arial", [](const TTestEditor& e) { return e.Font.Name(); }},
    };
    struct Bad {
        const char* name;
        std::optional<std::string> text; // nullopt: stored as an integer value
    };
    // A value is taken whole or not at all: "soOverwrite,soBogus" does not set soOverwrite, and
    // the empty name after the trailing comma spoils the set as well. 99999999999 is above the
    // int32_t limit of 2147483647. An enum must be given by name, so "2" is refused for
    // Font.Pitch.
    const Bad bads[] = {
        {"UndoLimit", "abc"},
        {"UndoLimit", "99999999999"},
        {"UndoLimit", std::nullopt},
        {"TabMode", "tmNone"},
        {"Options", "soOverwrite,soBogus"},
        {"Options", "soOverwrite,"},
        {"ReplaceMode", "Yes"},
        {"Color", "12x"},
        {"Font.Pitch", "2"},
        {"Lines", std::nullopt},
    };
    const TTestEditor defaults;
    for (const Bad& bad : bads) {
        SCOPED_TRACE(std::string(bad.name) + " = " + bad.text.value_or("<integer>"));
        // All the good texts are written first and then one is overwritten by the bad value. This
        // order also repairs what the previous case left in the file. The integer 7 stored for
        // UndoLimit would be a fine number as text, so that case shows that the stored type
        // counts.
        Store([&](TRegistryStorage& reg) {
            for (const Prop& p : props) reg.WriteString(kSection, p.name, p.good);
            if (bad.text)
                reg.WriteString(kSection, bad.name, *bad.text);
            else
                reg.WriteInteger(kSection, bad.name, 7);
        });
        TTestEditor templ;
        Manager.SetTemplate(&templ);
        // The dead paths come before the good ones, so a load that stopped at the first of them
        // would leave all the real properties at their defaults. The template has no markers,
        // which makes index 5 out of range.
        std::vector<std::string> lines = {"Nope.Color", "Markers[5].Color", "Colr", "Markers"};
        for (const Prop& p : props) lines.push_back(p.name);
        Manager.SetProperties(lines);
        Manager.LoadProps();
        for (const Prop& p : props) {
            // The string_view is needed to compare the characters; two const char pointers would
            // be compared by address.
            if (std::string_view(p.name) == bad.name)
                EXPECT_EQ(p.get(templ), p.get(defaults)) << p.name;
            else
                EXPECT_NE(p.get(templ), p.get(defaults)) << p.name;
        }
        // A value that cannot be used is skipped silently. The callback is kept for trouble with
        // the store itself.
        EXPECT_TRUE(Errors.empty());
    }
}

TEST_F(PropsManagerTest, IniFileKeepsStringListsInSectionsOfTheirOwn) {
    TTestEditor templ;
    templ.Name = "smTemplate";
    MakeDistinct(templ);
    Manager.IniSection.clear(); // the section is the template's name
    Manager.UseRegistry = false;
    Manager.IniFileName = Dir + "/kalvet.ini";
    Manager.SetTemplate(&templ);
    Manager.SetProperties(kEditorLines);
    Manager.SaveProps();

    const std::string text = ReadFile(Manager.IniFileName);
    // Searching for a fragment leaves the rest of the file open, but the fragment still fixes the
    // order of the first two keys, the \r\n line ends and the position right after the section
    // header.
    EXPECT_NE(text.find("[smTemplate]\r\nColor=-16777203\r\nReplaceMode=True\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[smTemplate_Lines]\r\nCOUNT=3\r\nItem0=one\r\nItem1=\r\nItem2=three\r\n"),
              std::string::npos)
        << text;

    TTestEditor loaded;
    loaded.Name = "smTemplate";
    // The old line must be gone after the load, which shows that a stored list replaces the
    // present one instead of being added to it.
    loaded.Lines = {"old"};
    Manager.SetTemplate(&loaded);
    Manager.LoadProps();
    ExpectSameSettings(loaded, templ);

    // COUNT rules the list: a missing item is an empty line, a missing COUNT an empty list.
    TIniFileStorage ini(Manager.IniFileName);
    // COUNT goes from 3 to 4 while Item3 does not exist, so the load yields the three stored lines
    // and an empty fourth.
    ini.WriteInteger("smTemplate_Lines", "COUNT", 4);
    std::string error;
    ASSERT_TRUE(ini.Save(&error)) << error;
    Manager.LoadProps();
    EXPECT_EQ(loaded.Lines, (std::vector<std::string>{"one", "", "three", ""}));
    // No section Elsewhere_Lines exists, so its COUNT is missing and the list that held four lines
    // is emptied. A list therefore does not keep its old content when nothing is stored.
    Manager.IniSection = "Elsewhere";
    Manager.LoadProps();
    EXPECT_TRUE(loaded.Lines.empty());
    EXPECT_TRUE(Errors.empty());
}

// Line breaks and NUL bytes: the registry file escapes them, an INI file cannot hold them; a
// value left out makes the save a failed one and never spoils the file for the next load.
TEST_F(PropsManagerTest, ValuesWithLineBreaksOrNulSaveOrFailVisibly) {
    using namespace std::string_literals;
    TTestEditor templ;
    Manager.SetTemplate(&templ);
    Manager.SetProperties({"Title", "Lines", "UndoLimit"});
    // The s suffix builds a std::string with the full length of the literal. From a plain literal
    // the text would end at the NUL and the case would test nothing.
    templ.Title = "two\r\nlines\0and a NUL"s;
    templ.Lines = {"a\0b"s, "c"};
    templ.UndoLimit = 7;
    Manager.SaveProps();
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    TTestEditor loaded;
    Manager.SetTemplate(&loaded);
    Manager.LoadProps();
    EXPECT_EQ(loaded.Title, templ.Title);
    EXPECT_EQ(loaded.Lines, templ.Lines);

    Manager.UseRegistry = false;
    Manager.IniFileName = Dir + "/kalvet.ini";
    for (const std::string& title : {"line\nbreak"s, "nul\0byte"s}) {
        Errors.clear();
        templ.Title = title;
        // The load above made the other editor the template, so it has to be set back before
        // saving, or the new title would not be the one written.
        Manager.SetTemplate(&templ);
        Manager.SaveProps();
        // One unstorable value gives one message for the whole save, so the user is told once.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find("Saving the settings failed"), std::string::npos) << Errors[0];
        // The other values are saved and the file still loads.
        TIniFileStorage ini(Manager.IniFileName);
        EXPECT_EQ(ini.LoadError(), "");
        EXPECT_EQ(ini.ReadString(kSection, "UndoLimit"), "7");
        // The title is absent rather than shortened or escaped, so the next load finds no half
        // value to apply.
        EXPECT_EQ(ini.ReadString(kSection, "Title"), std::nullopt);
    }
}

TEST_F(PropsManagerTest, StoreSectionFallsBackToTheTemplateNameAndClass) {
    TTestEditor templ;
    Manager.IniSection.clear();
    // With no section and no template the name is empty. The checks below then climb the order of
    // precedence from the bottom: class name, component name, explicit section.
    EXPECT_EQ(Manager.StoreSection(), "");
    Manager.SetTemplate(&templ);
    EXPECT_EQ(Manager.StoreSection(), "TTestEditor");
    templ.Name = "smTemplate";
    EXPECT_EQ(Manager.StoreSection(), "smTemplate");
    Manager.IniSection = kSection;
    EXPECT_EQ(Manager.StoreSection(), kSection);
}

TEST_F(PropsManagerTest, StorageProblemsReachTheCallbackAndNeverThrow) {
    TTestEditor templ;
    Manager.SetTemplate(&templ);
    Manager.SetProperties({"UndoLimit"});

    // A damaged registry file: nothing loaded, and a load does not replace the file.
    fs::create_directories(fs::path(RegistryFile()).parent_path());
    std::ofstream(RegistryFile()) << "garbage\n";
    EXPECT_NO_THROW(Manager.LoadProps());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(RegistryFile()), std::string::npos) << Errors[0];
    EXPECT_EQ(templ.UndoLimit, 100);
    EXPECT_EQ(ReadFile(RegistryFile()), "garbage\n");
    // A save replaces it and keeps the damaged file aside.
    templ.UndoLimit = 5;
    Manager.SaveProps();
    // The save has to read the file first to keep other values and so reports the damage again,
    // which makes two messages in all; the save itself succeeds.
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Stored("UndoLimit"), "5");
    EXPECT_EQ(ReadFile(RegistryFile() + ".bad"), "garbage\n");

    // An INI file that cannot be read, and one that cannot be written.
    Errors.clear();
    Manager.UseRegistry = false;
    // A folder stands in for the file, which makes reading fail even for a user whom file
    // permissions do not stop.
    Manager.IniFileName = Dir;
    EXPECT_NO_THROW(Manager.LoadProps());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("Cannot read"), std::string::npos) << Errors[0];
    Errors.clear();
    // The path runs below a regular file, so the folders it needs cannot be created. Both the
    // reading and the saving may report, so only the last message is checked.
    Manager.IniFileName = RegistryFile() + "/below/a/file.ini";
    EXPECT_NO_THROW(Manager.SaveProps()); // reading it failed too
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors.back().find("Cannot save"), std::string::npos) << Errors.back();
}

TEST_F(PropsManagerTest, RootKeySelectsTheRegistryFileAndLoadingCreatesTheKey) {
    TTestEditor templ;
    Manager.SetTemplate(&templ);
    Manager.SetProperties({"UndoLimit"});
    const TPropInfo* rootKey = Manager.ClassInfo().FindProp("RootKey");
    ASSERT_NE(rootKey, nullptr);
    // Set goes through the published property and takes an ordinal, so the name is first turned
    // into its index in kRegKeyInfo. This way the test does not depend on the numeric order of the
    // root keys.
    rootKey->Set(Manager, int64_t(kRegKeyInfo.IndexOf("rkLocalMachine")));
    Manager.LoadProps();
    EXPECT_FALSE(fs::exists(RegistryFile()));
    // Nothing was stored under this root, yet the key exists after the load: loading opens the
    // section and creates it when it is missing. The check above shows that the current user's
    // file was not touched meanwhile.
    EXPECT_TRUE(TRegistryStorage(TRegistryRoot::LocalMachine).KeyExists(kSection));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PropsManagerTest, DefaultIniFileIsTheExecutableWithIni) {
    Manager.IniFileName.clear();
    // The expected name comes from the test executable, kalvet_tests_settings, so renaming that
    // build target means changing this line.
    EXPECT_EQ(fs::path(Manager.EffectiveIniFileName()).filename(), "kalvet_tests_settings.ini");
    EXPECT_TRUE(fs::path(Manager.EffectiveIniFileName()).is_absolute());
}

TEST_F(PropsManagerTest, PublishedPropertiesInDeclarationOrder) {
    std::vector<std::string> names;
    // AllProps starts with the inherited properties, so Tag comes ahead of the class's own. The
    // expected list fixes the order, and adding a published property to the manager must extend
    // it.
    for (const TPropInfo* p : Manager.ClassInfo().AllProps()) names.emplace_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Tag", "Template", "Properties", "IniSection",
                                               "UseRegistry", "IniFileName", "RootKey"}));
    EXPECT_EQ(Manager.ClassInfo().Name, "TPropsManager");
    // Stored tells whether the value differs from the declared default. UseRegistry is still True
    // here, so the answer is false.
    EXPECT_FALSE(Manager.ClassInfo().FindProp("UseRegistry")->Stored(Manager)); // default True
}

// --- Tool-bar and check-box paths through the owning window --------------------------------

TEST_F(PropsManagerTest, ToolBarPathsReachComponentsOfTheWindow) {
    TComponent window;
    auto controlBar = NamedComponent(&window, "ControlBar1");
    TTestToolBar standard(&window, "tbrStandard"), edit(&window, "tbrEdit"),
        webmaster(&window, "tbrWebmaster");
    webmaster.Visible = false; // hidden by the window resource
    TPropsManager store(&window);
    store.IniSection = kSection;
    // The control bar has none of the listed names itself. Their first segment is looked up in the
    // owner given to the store, which is how one template can serve settings spread over a whole
    // window.
    store.SetTemplate(controlBar.get());
    std::vector<std::string> lines;
    for (const char* bar : {"tbrStandard", "tbrEdit", "tbrWebmaster"})
        for (const char* prop : {"Visible", "Top", "Left"})
            lines.push_back(std::string(bar) + "." + prop);
    store.SetProperties(lines);

    // Two of the nine paths have a stored value. The other seven are missing in the store and
    // leave their bars as they are.
    Store([](TRegistryStorage& reg) {
        reg.WriteString(kSection, "tbrWebmaster.Visible", "True");
        reg.WriteString(kSection, "tbrEdit.Top", "30");
    });
    store.LoadProps();
    EXPECT_TRUE(webmaster.Visible);
    EXPECT_EQ(edit.Top, 30);

    standard.Left = 77;
    standard.Visible = false;
    store.SaveProps();
    EXPECT_EQ(Stored("tbrStandard.Left"), "77");
    EXPECT_EQ(Stored("tbrStandard.Visible"), "False");
    // The bar was made visible by the load, so the save writes that state and not the hidden one
    // it was created with.
    EXPECT_EQ(Stored("tbrWebmaster.Visible"), "True");

    // Copying resolves without the window: a registered component gets none of these.
    TTestToolBar other(nullptr, "tbrStandard");
    store.AddComponent(&other);
    EXPECT_EQ(other.Left, 0);
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(*controlBar, other, "tbrStandard.Left"));

    // The settings dialog's store shares the key; each save keeps the other's values.
    TComponent dialog;
    auto pages = NamedComponent(&dialog, "pcConfiguration");
    TTestCheckBox upper(&dialog, "cbHtmlUpperCase"), tray(&dialog, "cbMinimizeToTray");
    TPropsManager dialogStore(&dialog);
    dialogStore.IniSection = kSection;
    dialogStore.SetTemplate(pages.get());
    dialogStore.SetProperties({"cbHtmlUpperCase.Checked", "cbMinimizeToTray.Checked"});
    upper.Checked = true;
    dialogStore.SaveProps();
    // This store saves after the dialog's and knows nothing of the check boxes. Their values
    // survive because a save changes its own paths and keeps the rest of the section.
    store.SaveProps();
    EXPECT_EQ(Stored("cbHtmlUpperCase.Checked"), "True");
    EXPECT_EQ(Stored("cbMinimizeToTray.Checked"), "False");
    EXPECT_EQ(Stored("tbrStandard.Left"), "77");

    // The box is changed in memory only, so the load has to bring back the True that is still in
    // the file.
    upper.Checked = false;
    dialogStore.LoadProps();
    EXPECT_TRUE(upper.Checked);
}

// --- Paths ---------------------------------------------------------------------------------

TEST(PropsManagerPaths, ResolvePathAndSegments) {
    TComponent window;
    TTestEditor templ(&window);
    templ.Name = "smTemplate";
    TTestToolBar edit(&window, "tbrEdit");
    auto child = NamedComponent(&templ, "Child");
    templ.Markers.Add();
    TMarker& second = templ.Markers.Add();

    struct Case {
        const char* path;
        bool withOwnerRoot;
        TPersistent* object; // nullptr: does not resolve
        const char* name;
    };
    // The cases fix the grammar of paths: names ignore case, blanks inside an index are accepted,
    // and an index must be a number within range on a collection. OWNER uses the template's own
    // owner and so works without a root, while a bare window name such as tbrEdit needs one.
    // Child.Tag needs none either, as the template owns Child.
    const Case cases[] = {
        {"Color", true, &templ, "Color"},
        {"Font.Style", true, &templ.Font, "Style"},
        {"lineNUMBERS.Font.Color", true, &templ.LineNumbers.Font, "Color"},
        {"Markers[ 1 ].Color", true, &second, "Color"},
        {"Markers[1]", true, &second, ""},
        {"Markers[2].Color", true, nullptr, ""},
        {"Markers[-1].Color", true, nullptr, ""},
        {"Markers[x].Color", true, nullptr, ""},
        {"Font[0].Color", true, nullptr, ""},
        {"Markers[7]", true, &templ, "Markers[7]"}, // an unresolved last segment stays a name
        {"LineNumbers.", true, &templ.LineNumbers, ""},
        {"OWNER.tbrEdit.Visible", false, &edit, "Visible"},
        {"tbrEdit.Visible", true, &edit, "Visible"},
        {"tbrEdit.Visible", false, nullptr, ""},
        {"Child.Tag", false, child.get(), "Tag"},
        {"Font.tbrEdit.Visible", true, nullptr, ""}, // the window only for the first segment
        {"Nope.Color", true, nullptr, ""},
    };
    for (const Case& c : cases) {
        const auto r =
            TCustomPropsManager::ResolvePath(templ, c.withOwnerRoot ? &window : nullptr, c.path);
        if (!c.object) {
            EXPECT_FALSE(r.has_value()) << c.path;
            continue;
        }
        // ASSERT stops the test before the lines below read an empty optional.
        ASSERT_TRUE(r.has_value()) << c.path;
        // Object is compared by address: it must be the very object inside the template or window,
        // not an equal copy.
        EXPECT_EQ(r->Object, c.object) << c.path;
        EXPECT_EQ(r->Name, c.name) << c.path;
    }
}

// --- Copying and registration --------------------------------------------------------------

TEST_F(PropsManagerTest, AddComponentRegistersOnceAndCopiesAtOnce) {
    TTestEditor templ, first, second;
    MakeDistinct(templ);
    Manager.SetTemplate(&templ);
    Manager.SetProperties(kEditorLines);
    Manager.AddComponent(&first);
    // The second call and the null must leave the list with a single entry, or the component would
    // be copied into more than once and a null would be followed later.
    Manager.AddComponent(&first);
    Manager.AddComponent(nullptr);
    EXPECT_EQ(Manager.RegisteredComponents(), std::vector<TComponent*>{&first});
    ExpectSameSettings(first, templ);

    // Changing the template's list or the template itself copies into every component.
    Manager.AddComponent(&second);
    // Writing the field directly tells the manager nothing. The copy happens in SetProperties on
    // the next line, which is why the value is set first.
    templ.UndoLimit = 1;
    Manager.SetProperties({"UndoLimit"});
    EXPECT_EQ(first.UndoLimit, 1);
    EXPECT_EQ(second.UndoLimit, 1);
    TTestEditor other;
    other.UndoLimit = 2;
    // The path list is still UndoLimit alone, so a change of template brings the new value 2 to
    // both components and touches nothing else in them.
    Manager.SetTemplate(&other);
    EXPECT_EQ(first.UndoLimit, 2);
    EXPECT_EQ(second.UndoLimit, 2);
}

TEST(PropsManagerCopy, CopyPropertyNeedsTheVerySameType) {
    TTestEditor templ;
    templ.TabMode = TTabMode::tmSmart;
    templ.UndoLimit = 5;
    templ.Markers.Add().Color = clRed;
    templ.Markers.Add().Color = clBlue;
    templ.LineNumbers.Visible = true;
    templ.LineNumbers.Font.SetStyle(fsBold);

    // A whole font, every value of it: the target's non-default values are reset too.
    TTestEditor target;
    // These four values differ from the template's font, so the copy has to overwrite defaults
    // too; one that skipped default values would leave the bold style or the 900 in place.
    target.Font.SetStyle(fsBold);
    target.Font.SetOrientation(900);
    target.Font.SetPitch(TFontPitch::fpFixed);
    target.Font.SetName("Arial");
    EXPECT_TRUE(TCustomPropsManager::CopyProperty(templ, target, "Font"));
    EXPECT_EQ(target.Font.Data(), templ.Font.Data());
    // An object path copies the object as a whole, its own objects included.
    EXPECT_TRUE(TCustomPropsManager::CopyProperty(templ, target, "LineNumbers"));
    EXPECT_TRUE(target.LineNumbers.Visible);
    EXPECT_EQ(target.LineNumbers.Font.Data(), templ.LineNumbers.Font.Data());
    // A collection item by index, when the target has one there.
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(templ, target, "Markers[1].Color"));
    target.Markers.Add();
    target.Markers.Add();
    EXPECT_TRUE(TCustomPropsManager::CopyProperty(templ, target, "Markers[1].Color"));
    // Only the addressed item changes: the first keeps clNone although the template's first marker
    // is red.
    EXPECT_EQ(target.Markers.Items(0).Color, clNone);
    EXPECT_EQ(target.Markers.Items(1).Color, clBlue);
    // A path that names an object without a property copies nothing.
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(templ, target, "Markers[0]"));

    TOtherEditor other;
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(templ, other, "TabMode")); // another enum
    EXPECT_EQ(other.TabMode, TTabMode::tmTabs);
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(templ, other, "UndoLimit")); // another kind
    EXPECT_EQ(other.UndoLimit, "100");
    EXPECT_FALSE(TCustomPropsManager::CopyProperty(templ, other, "ReplaceMode")); // absent
    templ.Font.SetHeight(-20);
    // The two editors are different classes, but both describe Font with the class info of TFont,
    // and a copy asks for the same property type, not the same component class.
    EXPECT_TRUE(TCustomPropsManager::CopyProperty(templ, other, "Font"));
    EXPECT_EQ(other.Font.Height(), -20);
}

TEST_F(PropsManagerTest, DestroyedComponentsLeaveNoReference) {
    auto templ = std::make_unique<TTestEditor>();
    auto first = std::make_unique<TTestEditor>();
    auto second = std::make_unique<TTestEditor>();
    Manager.SetProperties({"UndoLimit"});
    Manager.SetTemplate(templ.get());
    Manager.AddComponent(first.get());
    Manager.AddComponent(second.get());

    // Destroying the component takes it out of the list by notification. Without that the manager
    // would keep a dangling pointer and use it in the next copy.
    first.reset();
    EXPECT_EQ(Manager.RegisteredComponents(), std::vector<TComponent*>{second.get()});
    templ.reset();
    EXPECT_EQ(Manager.Template(), nullptr);
    // With the template gone both calls must do nothing, the same as for a manager that never had
    // one, and the save must not create a file.
    Manager.ApplyTemplate();
    Manager.SaveProps();
    EXPECT_FALSE(fs::exists(RegistryFile()));

    // A registered component that was the template stays registered when it stops being it,
    // and still leaves the list when destroyed.
    TTestEditor replacement;
    replacement.UndoLimit = 3;
    // This component now has two links to the manager, as template and as registered component.
    // Giving up the first must not drop the notification the second still needs, and the 3 copied
    // into it proves that it is still registered.
    Manager.SetTemplate(second.get());
    Manager.SetTemplate(&replacement);
    EXPECT_EQ(second->UndoLimit, 3);
    second.reset();
    EXPECT_TRUE(Manager.RegisteredComponents().empty());

    // A store destroyed before its components leaves nothing for them to call.
    auto store = std::make_unique<TPropsManager>();
    TTestEditor survivor;
    store->SetTemplate(&replacement);
    // The store and the component now refer to each other, so the store's destructor has to undo
    // the link from its side before the component's own destructor runs.
    store->AddComponent(&survivor);
    store.reset(); // the sanitizer build sees a stale link when survivor goes at the end
}

} // namespace
} // namespace kalvet
