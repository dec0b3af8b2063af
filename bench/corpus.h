// Shared by the benchmarks that read the corpus of real files and analyse it with the built-in
// lexer library.
#pragma once

#include "syntax/syntax_manager.h"

#include <cstdlib>
#include <string>

namespace kalvet::bench {

// A file of the corpus that scripts/bench_corpus.sh builds in $KALVET_CORPUS (/tmp/corpus).
inline std::string CorpusFile(const char* name) {
    const char* dir = std::getenv("KALVET_CORPUS");
    return std::string(dir && *dir ? dir : "/tmp/corpus") + "/" + name;
}

// The built-in lexer library, loaded once.
inline TSyntaxManager& Library() {
    static TSyntaxManager manager;
    if (manager.LexerCount() == 0) manager.LoadFromText(BuiltinLexerLibrary());
    return manager;
}

} // namespace kalvet::bench
