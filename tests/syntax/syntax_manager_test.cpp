// Lexer library: extension lookup, lexers menu, library files, the built-in library.
#include "syntax/syntax_manager.h"

#include "syntax/text_form.h"
#include "text/line_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh manager holding the built-in library alone, so a test may click menu
// entries or change the current lexer without touching the next one. No plain-text caption is set
// here: 'czysty tekst' has to come out of the library text itself.
struct Builtin : ::testing::Test {
    TSyntaxManager manager;
    void SetUp() override { manager.LoadFromText(BuiltinLexerLibrary()); }
};

// The positions checked here are relied on by other tests: 11 is the Ini lexer, 14 is HTML, and
// the count 53 is also the index of the first extra lexer in the Standard tests.
TEST_F(Builtin, HoldsTheLexersInOrderWithoutSkippedProperties) {
    ASSERT_EQ(manager.LexerCount(), 53);
    // front() is evaluated only when the expectation fails, that is when the list has an element
    // to show.
    EXPECT_TRUE(manager.SkippedProperties().empty()) << manager.SkippedProperties().front();
    EXPECT_EQ(manager.Lexers(0).Name, "SyntAnal36");
    // The trailing blank belongs to the stored name; loading must not trim it.
    EXPECT_EQ(manager.Lexers(15).LexerName(), "Style sheets ");
    // The name keeps its single byte 0xBF and is not turned into UTF-8. The literal is cut in two
    // because a hexadecimal escape takes in every hex digit that follows, and the "e" would become
    // part of it.
    EXPECT_EQ(manager.Lexers(21).LexerName(), "Wyra\xBF"
                                              "enia regularne");
    EXPECT_EQ(manager.MenuPlainText(), "czysty tekst");
    EXPECT_FALSE(manager.Modified());

    const TLibSyntAnalyzer& ini = manager.Lexers(11);
    EXPECT_EQ(ini.TokenRules().Items(0).Expression(), "^;.*$\r\n");
    // Compared by address: the default style has to be the lexer's own item, not an equal copy.
    EXPECT_EQ(ini.DefaultStyle(), &ini.Formats().Items(0));
    EXPECT_EQ(ini.TokenRules().Items(4).Style()->DisplayName(), "Number");
    const TTagBlockCondition& section = ini.BlockRules().Items(0);
    EXPECT_TRUE(section.EndOfTextClose());
    EXPECT_EQ(section.ConditionList().Items(0).TokenTypes(), 256u);
    EXPECT_EQ(section.TreeItemStyle(), "Section");

    const TLibSyntAnalyzer& html = manager.Lexers(14);
    EXPECT_FALSE(html.Formats().Items(9).Enabled());
    EXPECT_EQ(html.Formats().Items(9).BorderTypes(3), TBorderLineType::blSolid);
    EXPECT_EQ(html.TokenRules().Items(4).Block(), &html.BlockRules().Items(3));
    // Rule 3 points to rule 4, which stands after it in the same collection, so the link can be
    // completed only once the later rule exists.
    EXPECT_EQ(html.BlockRules().Items(3).BlockEndRule(), &html.BlockRules().Items(4));
    const TSingleTagCondition& tags = html.BlockRules().Items(7).ConditionList().Items(0);
    EXPECT_EQ(tags.CondType(), TTagConditionType::tcNotEqual);
    EXPECT_TRUE(tags.ContainsTag("IMG"));
}

// The first save is compared with the second, not with the library source, so the test shows that
// a load and save cycle loses and reorders nothing the writer puts out, whatever layout the source
// has.
TEST_F(Builtin, SaveLoadSaveGivesIdenticalBytes) {
    const std::string first = manager.SaveToText();
    TSyntaxManager again;
    again.LoadFromText(first);
    EXPECT_TRUE(again.SkippedProperties().empty());
    EXPECT_EQ(again.SaveToText(), first);
}

TEST(BuiltinFiles, EachLexerFileIsInCanonicalForm) {
    std::map<std::string, int> files;
    for (const char* dir : {"lexers", "lexers_extra"}) {
        for (const auto& e :
             fs::directory_iterator(KALVET_SOURCE_DIR "/src/syntax/" + std::string(dir))) {
            // Binary mode keeps the CR LF pairs as they stand in the file; the canonical form
            // needs them, and the comparison below is byte for byte.
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            // A hand-edited file with lone LF line ends, $10 for 16 or a doubled apostrophe would
            // still be readable, but it fails here because the writer puts out CR LF, 16 and #39.
            EXPECT_EQ(WriteTextForm(ParseTextForm(text)), text) << e.path();
            ++files[dir];
        }
    }
    // The same number as the lexer count of the built-in library, so a new file in "lexers" means
    // changing both counts and the places where the extras are expected to start at 53. The extra
    // lexers need only be present, so adding one there leaves this test alone.
    EXPECT_EQ(files["lexers"], 53);
    EXPECT_GT(files["lexers_extra"], 0);
}

// The built-in library with the extra lexers appended, as the program starts.
struct Standard : ::testing::Test {
    TSyntaxManager manager;
    void SetUp() override {
        // The same caption that the built-in library carries, which lets the menu test compare the
        // two menus entry by entry.
        manager.SetMenuPlainText("czysty tekst");
        LoadStandardLexers(manager);
    }
};

TEST_F(Standard, BuiltinLexersKeepTheirPlaceAndExtrasFollow) {
    TSyntaxManager builtin;
    builtin.LoadFromText(BuiltinLexerLibrary());
    // Stops the test when no extras were appended, as the look at lexer 53 below would then reach
    // past the end.
    ASSERT_GT(manager.LexerCount(), builtin.LexerCount());
    for (int32_t i = 0; i < builtin.LexerCount(); ++i) {
        EXPECT_EQ(manager.Lexers(i).Name, builtin.Lexers(i).Name) << i;
        // The whole saved text is compared, so an extra that altered a property or a reference of
        // a built-in lexer would show up, not just a changed order.
        EXPECT_EQ(manager.Lexers(i).SaveToText(), builtin.Lexers(i).SaveToText()) << i;
    }
    EXPECT_EQ(manager.Lexers(53).LexerName(), "Python");
    EXPECT_TRUE(manager.SkippedProperties().empty());
    // Loading the standard set does not count as an edit.
    EXPECT_FALSE(manager.Modified());
    for (int32_t i = 53; i < manager.LexerCount(); ++i) {
        TLibSyntAnalyzer& lexer = manager.Lexers(i);
        // The menu test counts one entry for each extra, which holds only while none of them is
        // internal.
        EXPECT_FALSE(lexer.Internal()) << lexer.LexerName();
        for (int32_t r = 0; r < lexer.TokenRules().Count(); ++r)
            EXPECT_FALSE(lexer.TokenRules().Items(r).IsInvalid())
                << lexer.LexerName() << ": " << lexer.TokenRules().Items(r).DisplayName();
        // A null sub-lexer would mean that the name given in the item was found nowhere in the
        // library.
        for (int32_t r = 0; r < lexer.SubAnalyzers().Count(); ++r)
            EXPECT_NE(lexer.SubAnalyzers().Items(r).SyntAnalyzer(), nullptr) << lexer.LexerName();
    }
}

TEST_F(Standard, FindsByExtensionFirstThenByName) {
    // An empty second field means that no lexer is expected. Case is ignored, and only the part
    // after the last slash or backslash counts, so "dir.py/file" finds nothing. ".profile" matches
    // as a whole name, not as an extension, which is why "x.profile" is not found. "name." has an
    // empty extension, and that must match nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"setup.py", "Python"},
        {"/home/u/tool.PYW", "Python"},
        {"/home/u/.bashrc", "Shell script"},
        {".profile", "Shell script"},
        {"x.profile", ""},
        {"run.sh", "Shell script"},
        {"config.yml", "YAML"},
        {"README.md", "Markdown"},
        {"CMakeLists.txt", "CMake"},
        {"src\\cmakelists.TXT", "CMake"},
        {"Dockerfile", "Dockerfile"},
        {"/srv/app/Dockerfile", "Dockerfile"},
        {"fix.patch", "Diff"},
        {"Cargo.toml", "TOML"},
        {"unit.service", "pliki konfiguracyjne"},
        {"/home/u/.gitconfig", "pliki konfiguracyjne"},
        {"x.js", "Java Script"}, // built-in lexers are found first
        {"x.c", "C++ Script"},
        {"a.h", "C++"},
        {"setup.ini", "Ini"},
        {"Makefile", ""},
        {"name.", ""},
        {"dir.py/file", ""},
    };
    for (auto [name, lexerName] : cases) {
        const TLibSyntAnalyzer* lexer = manager.FindLexerByFileName(name);
        // A null result is turned into an empty string so that hits and misses fit into one table.
        EXPECT_EQ(lexer ? lexer->LexerName() : "", lexerName) << name;
    }
}

// A manager with the built-in library alone supplies the reference menu; the full menu must begin
// with exactly those entries and continue with the extras.
TEST_F(Standard, MenuShowsTheExtrasAfterTheBuiltinEntriesBehindASeparator) {
    TSyntaxManager builtin;
    builtin.SetMenuPlainText("czysty tekst");
    builtin.LoadFromText(BuiltinLexerLibrary());
    TMenuModel builtinMenu, menu;
    builtin.SetLexersMenu(&builtinMenu);
    manager.SetLexersMenu(&menu);
    const size_t n = builtinMenu.Items.size();
    // The built-in entries, one separator and one entry for each extra. It is an ASSERT because
    // the lines below index up to n + 1.
    ASSERT_EQ(menu.Items.size(), n + 1 + size_t(manager.LexerCount() - builtin.LexerCount()));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(menu.Items[i].Caption, builtinMenu.Items[i].Caption) << i;
        EXPECT_EQ(menu.Items[i].Tag, builtinMenu.Items[i].Tag) << i;
    }
    EXPECT_EQ(menu.Items[n].Caption, "-");
    EXPECT_EQ(menu.Items[n].Tag, -2);
    EXPECT_EQ(menu.Items[n + 1].Caption, "Python");
    EXPECT_EQ(menu.Items[n + 1].Tag, 53);
    // The same tag is out of range in a manager that holds just the 53 built-in lexers; here it
    // selects Python.
    manager.MenuClick(53);
    EXPECT_TRUE(menu.Items[n + 1].Checked);

    // Deleting a built-in lexer moves the group start with it; loading a library
    // file ends the grouping.
    manager.DeleteLexer(0);
    // Lexer 0 had an entry of its own, so after the rebuild everything behind it moves up by one:
    // the separator from n to n - 1 and Python from n + 1 to n.
    manager.RebuildLexersMenu();
    EXPECT_EQ(menu.Items[n - 1].Caption, "-");
    EXPECT_EQ(menu.Items[n].Caption, "Python");
    manager.LoadFromText(BuiltinLexerLibrary());
    // No rebuild is called this time: loading refreshes the attached menu itself, and n counts the
    // built-in entries without the group separator.
    EXPECT_EQ(menu.Items.size(), n);
}

TEST(SyntaxManager, AppendedGroupsResolveNamesInTheWholeLibrary) {
    TSyntaxManager manager;
    manager.AddLexer("Base").SetLexerName("Base");
    // Set beforehand to show that appending leaves the flag as it was; the Standard tests show the
    // same for a manager that was not modified.
    manager.SetModified(true);
    manager.AppendFromText("object Lib: TSyntaxManager\n"
                           "  MenuPlainText = 'ignored'\n"
                           "  object Base: TLibSyntAnalyzer\n"
                           "    LexerName = 'Renamed'\n"
                           "  end\n"
                           "  object Outer: TLibSyntAnalyzer\n"
                           "    SubAnalyzers = <\n"
                           "      item\n"
                           "        SyntAnalyzer = Base\n"
                           "      end>\n"
                           "  end\n"
                           "end\n");
    ASSERT_EQ(manager.LexerCount(), 3);
    EXPECT_EQ(manager.Lexers(1).Name, "LibSyntAnalyzer1"); // the name was taken
    // The appended Base was given another name, so "SyntAnalyzer = Base" leads to the lexer that
    // already held that name, although the appended text has a Base of its own.
    EXPECT_EQ(manager.Lexers(2).SubAnalyzers().Items(0).SyntAnalyzer(), &manager.Lexers(0));
    // The caption in the appended text is dropped and the manager's default stays.
    EXPECT_EQ(manager.MenuPlainText(), "Plain Text");
    EXPECT_TRUE(manager.Modified());

    TMenuModel menu;
    manager.SetMenuPlainText("");
    manager.SetLexersMenu(&menu);
    // Three lexers and one separator. An empty caption leaves out both the plain-text entry and
    // the separator behind it, so the "-" at position 1 marks the border between lexer 0 and the
    // appended group.
    ASSERT_EQ(menu.Items.size(), 4u);
    EXPECT_EQ(menu.Items[1].Caption, "-");
}

TEST_F(Builtin, FindsLexersByExtension) {
    const std::pair<const char*, int> cases[] = {
        {"unit.PAS", 3},   {"x.c", 1},           {"x.cpp", 1},
        {"a.h", 5},        {"page.htm", 14},     {"page.HTML", 14},
        {"x.js", 2},       {"q.sql", 8},         {"prog.cbl", 30},
        {"res.rc", 41},    {"setup.ini", 11},    {"Makefile", -1},
        {"name.", -1},     {"dir.pas/file", -1}, {"C:\\dir.x\\f.ini", 11},
        {"x.unknown", -1},
    };
    for (auto [name, index] : cases) {
        const TLibSyntAnalyzer* lexer = manager.FindLexerByFileName(name);
        // A miss gives null, and IndexOf answers null with -1, so found and not found names share
        // one table.
        EXPECT_EQ(manager.IndexOf(lexer), index) << name;
    }
}

TEST_F(Builtin, LexersMenu) {
    TMenuModel menu;
    manager.SetLexersMenu(&menu);
    ASSERT_EQ(menu.Items.size(), 45u); // plain text, separator, 43 visible lexers
    EXPECT_EQ(menu.Items[0].Caption, "czysty tekst");
    EXPECT_TRUE(menu.Items[0].Checked);
    EXPECT_EQ(menu.Items[1].Caption, "-");
    EXPECT_EQ(menu.Items[1].Tag, -2);
    // The tag, not the position, identifies a lexer. The two drift apart because internal lexers
    // have no entry: position 15 less the two leading entries would give 13, yet HTML is lexer 14.
    EXPECT_EQ(menu.Items[2].Tag, 0);
    EXPECT_EQ(menu.Items[15].Caption, "HTML"); // after internal 13 the tag is the index
    EXPECT_EQ(menu.Items[15].Tag, 14);

    int changed = 0;
    manager.OnLexerChanged = [&] { ++changed; };
    manager.MenuClick(14);
    EXPECT_EQ(manager.CurrentLexer(), &manager.Lexers(14));
    EXPECT_TRUE(menu.Items[15].Checked);
    EXPECT_FALSE(menu.Items[0].Checked);
    manager.MenuClick(14);
    EXPECT_EQ(changed, 2); // raised even without a change
    // Neither the separator's tag nor 53, one past the last index 52, selects anything or raises
    // the event.
    manager.MenuClick(-2);
    manager.MenuClick(53);
    EXPECT_EQ(changed, 2);
    // -1 is the plain-text entry: it clears the current lexer and does raise the event.
    manager.MenuClick(-1);
    EXPECT_EQ(manager.CurrentLexer(), nullptr);
    EXPECT_EQ(changed, 3);

    // Setting the current lexer raises no event and ignores foreign lexers.
    TSyntAnalyzer foreign;
    // Lexer 3 is set first so that the foreign one has something to displace; it must leave lexer
    // 3 in place rather than reset it to null.
    manager.SetCurrentLexer(&manager.Lexers(3));
    manager.SetCurrentLexer(&foreign);
    EXPECT_EQ(manager.CurrentLexer(), &manager.Lexers(3));
    EXPECT_EQ(changed, 3);
}

TEST(SyntaxManager, MenuSeparatorRules) {
    TSyntaxManager manager;
    manager.SetMenuPlainText("");
    manager.AddLexer("A").SetLexerName("Alpha");
    manager.AddLexer("B").SetLexerName("Beta");
    TMenuModel menu;
    manager.SetLexersMenu(&menu);
    // With no caption and nothing else in the menu there is nothing to separate, so the entries
    // start right away.
    ASSERT_EQ(menu.Items.size(), 2u);
    EXPECT_EQ(menu.Items[0].Caption, "Alpha");

    TMenuModel withOthers;
    withOthers.Items.push_back({"Other", 0, false, nullptr});
    manager.SetLexersMenu(&withOthers);
    // "Other", a separator, Alpha and Beta: an item that was there before calls for a separator
    // even without a plain-text entry.
    ASSERT_EQ(withOthers.Items.size(), 4u);
    EXPECT_EQ(withOthers.Items[1].Caption, "-");
    // Without removing its own items first, the rebuild would add another separator and two more
    // lexers.
    manager.RebuildLexersMenu(); // only its own items are replaced
    EXPECT_EQ(withOthers.Items.size(), 4u);
    EXPECT_EQ(withOthers.Items[0].Caption, "Other");
}

TEST(SyntaxManager, ReaderNotationsAndErrors) {
    // Every notation the reader accepts beyond the canonical form.
    const std::string loose = "inherited Root: TSyntaxManager\n"
                              "  object Lex: TLibSyntAnalyzer\n"
                              "    Tag = $10\n"
                              "    LexerName = 'It''s' + ' a' +\n"
                              "      #32'test'\n"
                              "    Extentions = 'x'\n"
                              "    NoSuchProperty = 5\n"
                              "    SkipSpaces = 7\n"
                              "    Formats = <\n"
                              "      item\n"
                              "        DisplayName = 'Default'\n"
                              "        Font.Style = [fsBold,fsItalic]\n"
                              "        BgColor = clInfoBk\n"
                              "      end>\n"
                              "    DefaultStyleName = 'Default'\n"
                              "  end\n"
                              "  object Lex: TLibSyntAnalyzer\n"
                              "    SubAnalyzers = <item SyntAnalyzer = Lex end>\n"
                              "  end\n"
                              "end\n";
    TSyntaxManager manager;
    manager.LoadFromText(loose);
    ASSERT_EQ(manager.LexerCount(), 2);
    const TLibSyntAnalyzer& lex = manager.Lexers(0);
    EXPECT_EQ(lex.Tag, 16);
    // Joined from four pieces: the doubled apostrophe gives one, the plus signs join across the
    // line end, and #32 is the blank before "test".
    EXPECT_EQ(lex.LexerName(), "It's a test");
    EXPECT_TRUE(lex.SkipSpaces());
    // The single style read from the text replaces the ones a new lexer starts with.
    EXPECT_EQ(lex.Formats().Count(), 1);
    EXPECT_EQ(lex.Formats().Items(0).Font().Style(), fsBold | fsItalic);
    EXPECT_EQ(lex.DefaultStyle(), &lex.Formats().Items(0));
    // A property that cannot be taken over is noted and passed by; what follows it in the text is
    // still read.
    EXPECT_EQ(manager.SkippedProperties().size(), 2u);
    EXPECT_EQ(manager.Lexers(1).Name, "LibSyntAnalyzer1"); // the name was taken
    EXPECT_EQ(manager.Lexers(1).SubAnalyzers().Items(0).SyntAnalyzer(), &lex);
    // The back link: embedding Lex in the second lexer's SubAnalyzers enters that lexer among
    // Lex's masters.
    EXPECT_EQ(lex.MasterLexers().size(), 1u);

    const std::string saved = manager.SaveToText();
    // The writer has one notation for an apostrophe, #39 outside the quotes, whichever way it was
    // read.
    EXPECT_NE(saved.find("LexerName = 'It'#39's a test'"), std::string::npos) << saved;
    // The reference is saved as the component name Lex, not as the LexerName "It's a test".
    EXPECT_NE(saved.find("SyntAnalyzer = Lex\r\n"), std::string::npos) << saved;

    // An unknown class stops loading; the lexers read before it stay.
    try {
        manager.LoadFromText("object R: TSyntaxManager\n object A: TLibSyntAnalyzer\n end\n"
                             " object B: TButton\n end\nend\n");
        FAIL();
    } catch (const ETextFormError& e) {
        EXPECT_EQ(e.Line, 4);
        EXPECT_NE(std::string(e.what()).find("TButton"), std::string::npos);
    }
    // The two lexers of the earlier load are gone and A alone is left, so the library is emptied
    // before the new text is read into it.
    EXPECT_EQ(manager.LexerCount(), 1);
    // The loading state has to be ended on the error path too, otherwise lexer A would stay in it
    // for good.
    EXPECT_FALSE(manager.Lexers(0).Loading());
    EXPECT_THROW(manager.LoadFromText("object R: TSyntaxManager\n  Tag = 'x"), ETextFormError);
}

// Numbers that 32 bits cannot hold are refused, each reported with its line and column, and
// leave the property as it was; numbers that fit, signed or not where the type allows, load.
TEST(SyntaxManager, NumbersBeyond32BitsAreReportedWhereTheyStand) {
    const std::string text = "object R: TSyntaxManager\n"
                             "  object Lex: TLibSyntAnalyzer\n"
                             "    Tag = -2147483649\n"
                             "    Formats = <\n"
                             "      item\n"
                             "        DisplayName = 'Default'\n"
                             "        Font.Height = 99999999999\n"
                             "        Font.Color = 4294967296\n"
                             "        BgColor = 4294967295\n"
                             "      end>\n"
                             "  end\n"
                             "end\n";
    TSyntaxManager manager, plain;
    // The first three numbers lie just or far outside their range: -2147483649 is one below the
    // lowest signed value and 4294967296 is 2 to the power of 32. BgColor's 4294967295 is one less
    // and still fits as unsigned.
    manager.LoadFromText(text);
    std::string fits = text;
    // The same text with numbers that fit must load with nothing skipped, which proves that the
    // size of the numbers is the sole cause of the three reports.
    const std::pair<std::string, std::string> nearest[] = {
        {"-2147483649", "-2147483648"}, {"99999999999", "-13"}, {"4294967296", "0"}};
    for (const auto& [from, to] : nearest) fits.replace(fits.find(from), from.size(), to);
    plain.LoadFromText(fits);
    ASSERT_TRUE(plain.SkippedProperties().empty());
    EXPECT_EQ(plain.Lexers(0).Tag, INT32_MIN);
    ASSERT_EQ(manager.LexerCount(), 1);
    // The position is that of the property's name, not of the number: "Tag" starts in column 5 and
    // the two Font properties in column 9.
    EXPECT_EQ(manager.SkippedProperties(),
              (std::vector<std::string>{"Line 3, column 5: Tag: Integer out of range",
                                        "Line 7, column 9: Font.Height: Integer out of range",
                                        "Line 8, column 9: Font.Color: Integer out of range"}));
    const TLibSyntAnalyzer& lex = manager.Lexers(0);
    // What a lexer without those lines has.
    TSyntaxManager bare;
    // The expected defaults are read from a lexer that never mentions these properties, so the
    // test does not depend on what the default font is.
    bare.LoadFromText("object R: TSyntaxManager\n  object Lex: TLibSyntAnalyzer\n    Formats = <\n"
                      "      item\n        DisplayName = 'Default'\n      end>\n  end\nend\n");
    const TSyntaxFormat& base = bare.Lexers(0).Formats().Items(0);
    EXPECT_EQ(lex.Tag, 0);
    EXPECT_EQ(lex.Formats().Items(0).Font().Height(), base.Font().Height());
    EXPECT_EQ(lex.Formats().Items(0).Font().Color(), base.Font().Color());
    // The cast compares the 32 bits as unsigned; read as signed they would be -1.
    EXPECT_EQ(uint32_t(lex.Formats().Items(0).BgColor()), 4294967295u);
}

TEST(SyntaxManager, ObsoleteDefaultStyleBecomesAFirstStyle) {
    TSyntaxManager manager;
    manager.LoadFromText("object R: TSyntaxManager\n"
                         "  object L: TLibSyntAnalyzer\n"
                         "    Formats = <item DisplayName = 'Default' end>\n"
                         "    DefaultStyle.Font.Color = clRed\n"
                         "    DefaultStyle.BgColor = clYellow\n"
                         "  end\n"
                         "end\n");
    const TLibSyntAnalyzer& lex = manager.Lexers(0);
    // The style from Formats and the one made from the DefaultStyle lines. The new one goes to the
    // front although its lines come later, and since "Default" is taken it is named "Default1".
    ASSERT_EQ(lex.Formats().Count(), 2);
    EXPECT_EQ(lex.Formats().Items(0).DisplayName(), "Default1");
    EXPECT_EQ(lex.DefaultStyle(), &lex.Formats().Items(0));
    EXPECT_EQ(lex.Formats().Items(0).Font().Color(), clRed);
    EXPECT_EQ(lex.Formats().Items(0).BgColor(), clYellow);
    TLibSyntAnalyzer& edit = manager.Lexers(0);
    // Outside loading the accessor refuses to hand out a style.
    EXPECT_THROW((void)edit.ObsoleteDefaultStyle(), std::logic_error);
}

TEST(SyntaxManager, FilesAndModified) {
    // The process id keeps test runs going on at the same time from using the same file.
    const fs::path file =
        fs::temp_directory_path() / ("kalvet-lib-" + std::to_string(::getpid()) + ".lxl");
    TSyntaxManager manager;
    manager.AddLexer("One").SetLexerName("One");
    manager.SetModified(true);
    manager.SaveToFile(file.string());
    EXPECT_FALSE(manager.Modified());
    TSyntaxManager other;
    int changes = 0;
    other.OnChange = [&] { ++changes; };
    other.LoadFromFile(file.string());
    EXPECT_EQ(other.LexerCount(), 1);
    EXPECT_FALSE(other.Modified());
    // At least one notification is asked for; how many a load sends is left open.
    EXPECT_GE(changes, 1);
    other.ClearLexers();
    EXPECT_TRUE(other.Modified());
    fs::remove(file);
    EXPECT_THROW(other.LoadFromFile(file.string()), std::runtime_error);
    // A pipe named as the library is refused at once, not waited on or read without end.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    other.AddLexer("Kept");
    EXPECT_THROW(other.LoadFromFile(file.string()), EFileError);
    // The pipe is refused before the library is emptied, so "Kept" survives, unlike after an error
    // within the text, where just the lexers read before it remain.
    EXPECT_EQ(other.LexerCount(), 1);
    fs::remove(file);
}

} // namespace
} // namespace kalvet

namespace kalvet {
namespace {

TEST(SingleLexer, SaveLoadAndReportedErrors) {
    TSyntaxManager library;
    library.LoadFromText(BuiltinLexerLibrary());
    const std::string ini = library.Lexers(11).SaveToText();
    // A single lexer is saved as a root object under its own component name; 40 is the length of
    // this first line with its CR LF.
    EXPECT_EQ(ini.substr(0, 40), "object SyntAnalyzer7: TLibSyntAnalyzer\r\n");
    TLibSyntAnalyzer& copy = library.AddLexer("Copy");
    copy.LoadFromText(ini);
    EXPECT_EQ(copy.TokenRules().Count(), 7);
    EXPECT_EQ(copy.DefaultStyle(), &copy.Formats().Items(0));

    std::vector<std::pair<std::string, std::string>> shown;
    // With this handler set, the two bad loads below report through it and return normally,
    // whereas loading a whole library throws.
    library.OnLoadError = [&](const std::string& caption, const std::string& text) {
        shown.emplace_back(caption, text);
    };
    copy.LoadFromText("object X: TButton\nend\n");
    // This text ends where the value of Tag should stand, so it fails in the reader, while the one
    // above fails on its class.
    copy.LoadFromText("object X: TLibSyntAnalyzer\n  LexerName = 'Broken'\n  Tag = \n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Lexer loading error");
    // The lexer is named as it was before the failed load: the copy took over "Ini" along with the
    // Ini lexer's text. 49 characters reach up to and including the line break before the
    // position.
    EXPECT_EQ(shown[0].second.substr(0, 49),
              "Error occurs during loading lexer \"Ini\". Error:\r\n");
    EXPECT_NE(shown[0].second.find("\r\nLine 1"), std::string::npos);
    EXPECT_FALSE(copy.Loading());
    EXPECT_EQ(copy.TokenRules().Count(), 7); // the broken text changed nothing it did not reach
}

TEST(SingleLexer, StandAloneStylesHolder) {
    TSyntStyles holder;
    TSyntaxFormat& s = holder.Styles().Add();
    EXPECT_EQ(s.DisplayName(), "Style 1");
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.SetBgColor(clRed);
    // One assignment sends exactly one notification, even though the style belongs to no lexer.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(holder.ClassInfo().FindProp("Styles")->Kind, TPropKind::Collection);
}

} // namespace
} // namespace kalvet

namespace kalvet {
namespace {

TEST(SingleLexer, ReadStylesReplaceTheDefaultOnesAndTheirReferences) {
    // The new lexer's "Marked block" style is replaced by the file's styles; the lexer must
    // not keep naming it.
    TSyntaxManager library;
    library.LoadFromText("object R: TSyntaxManager\n"
                         "  object L: TLibSyntAnalyzer\n"
                         "    Formats = <item DisplayName = 'Other' end>\n"
                         "  end\n"
                         "end\n");
    // Both the name and the resolved style have to be cleared, as "Other" is now the only style
    // there is.
    EXPECT_EQ(library.Lexers(0).MarkedBlockStyle(), "");
    EXPECT_EQ(library.Lexers(0).MarkedBlock(), nullptr);
    // A name left behind would be written out, and the next load would meet a style name that the
    // saved Formats do not contain.
    EXPECT_EQ(library.SaveToText().find("MarkedBlockStyle"), std::string::npos);
}

} // namespace
} // namespace kalvet
