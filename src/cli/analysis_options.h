// Shared by the analysis subcommands: FILE [--lexer NAME] [--library FILE] parsing, and a
// loaded text with its lexer and complete analysis.
#pragma once

#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace kalvet::cli {

struct AnalysedFile {
    TSyntaxManager library;
    TSyntMemoStrings lines;
    TSyntAnalyzer* lexer = nullptr; // nullptr: plain text
    std::unique_ptr<TClientSyntAnalyzer> analysis;
    std::vector<std::string> rest; // arguments other than FILE, --lexer and --library
};

// Reads FILE, --lexer NAME (by LexerName) and --library FILE from args, loads the file
// and analyses it completely. Throws std::runtime_error with a message for the user.
std::unique_ptr<AnalysedFile> LoadAndAnalyse(const std::vector<std::string>& args);

} // namespace kalvet::cli
