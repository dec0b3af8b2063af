// Loads a lexer library whose one lexer carries a grammar made of the input: a nesting depth
// from the first two bytes wraps the rest in that many parentheses, so that deep grammars
// reach the compiler through the library reader as a file would bring them. Whatever loads
// must save and load again to the same text.
#include "syntax/grammar.h"
#include "syntax/syntax_manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The grammar as a string value of the library file: printable runs quoted, the rest as #N.
std::string Quoted(const std::string& text) {
    std::string out;
    bool open = false;
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        const bool plain = c >= 0x20 && c < 0x7F && c != '\'';
        if (plain != open) {
            out += '\'';
            open = plain;
        }
        if (plain)
            out += ch;
        else
            out += '#' + std::to_string(c);
    }
    if (open) out += '\'';
    return out.empty() ? "''" : out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t depth = (size_t(data[0]) << 8 | data[1]) % 40000;
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string grammar = "R = " + std::string(depth, '(') + body + std::string(depth, ')');
    const std::string library = "object smManager: TSyntaxManager\r\n"
                                "  object L: TLibSyntAnalyzer\r\n"
                                "    LexerName = 'Fuzz'\r\n"
                                "    Gramma.Gramma = " +
                                Quoted(grammar) +
                                "\r\n"
                                "  end\r\n"
                                "end\r\n";
    kalvet::TSyntaxManager manager;
    try {
        manager.LoadFromText(library);
    } catch (const std::exception&) {
        return 0;
    }
    if (manager.LexerCount() != 1) std::abort();
    const kalvet::TGrammaAnalyzer& compiled = manager.Lexers(0).Gramma();
    for (int32_t r = 0; r < compiled.RuleCount(); ++r)
        if (compiled.FindRule(compiled.Rules(r).Name()) == nullptr) std::abort();
    const std::string saved = manager.SaveToText();
    kalvet::TSyntaxManager again;
    again.LoadFromText(saved);
    if (again.SaveToText() != saved) std::abort();
    return 0;
}
