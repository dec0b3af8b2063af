// Shared by the editor and layout benchmarks: real C++ text of a wanted length and the C++
// lexer of the built-in library.
#pragma once

#include "syntax/syntax_manager.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kalvet::bench {

// Real C++ from the compiler's headers, repeated up to the wanted number of lines.
inline std::string CppLines(int32_t wanted) {
    std::string source;
    for (const auto& e : std::filesystem::recursive_directory_iterator("/usr/include/c++")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        source.append(std::istreambuf_iterator<char>(in), {});
        if (source.size() > 4'000'000) break;
    }
    std::string text;
    int32_t lines = 0;
    while (lines < wanted)
        for (size_t i = 0; i < source.size() && lines < wanted; ++lines) {
            const size_t nl = source.find('\n', i);
            const size_t end = nl == std::string::npos ? source.size() : nl + 1;
            text.append(source, i, end - i);
            if (nl == std::string::npos) text += '\n';
            i = end;
        }
    return text;
}

inline TSyntAnalyzer& CppLexer() {
    static TSyntaxManager library;
    static TSyntAnalyzer* lexer = []() -> TSyntAnalyzer* {
        library.LoadFromText(BuiltinLexerLibrary());
        for (int32_t i = 0; i < library.LexerCount(); ++i)
            if (library.Lexers(i).LexerName() == "C++") return &library.Lexers(i);
        return nullptr;
    }();
    return *lexer;
}

} // namespace kalvet::bench
