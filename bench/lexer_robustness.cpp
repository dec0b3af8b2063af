// Runs every lexer of the library (the built-in ones and the extra ones after them) over
// real files (by default /usr/include, /usr/share/perl*, /usr/lib/fpc and /usr/share/fpcsrc)
// and reports throughput per lexer and anomalies: expressions that fail to compile, matches
// that used up the regular-expression work budget, tokens that end before they start or
// overlap. Exit code 1 when any anomaly. --lexer NAME (repeatable) runs only the named
// lexers; --suffix S (repeatable) reads only files whose names end with S.
// Usage: kalvet_bench_lexer_robustness [--max-mb N] [--lexer NAME] [--suffix S] [DIR...]
#include "syntax/analysis.h"
#include "syntax/syntax_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kalvet;

int main(int argc, char** argv) {
    double maxMb = 8;
    std::vector<std::string> roots, lexerNames, suffixes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--max-mb" && i + 1 < argc)
            maxMb = std::atof(argv[++i]);
        else if (a == "--lexer" && i + 1 < argc)
            lexerNames.emplace_back(argv[++i]);
        else if (a == "--suffix" && i + 1 < argc)
            suffixes.emplace_back(argv[++i]);
        else
            roots.push_back(a);
    }
    auto wanted = [&](const fs::path& p) {
        const std::string name = p.filename().string();
        for (const std::string& s : suffixes)
            if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
                return true;
        return suffixes.empty();
    };
    if (roots.empty()) {
        roots = {"/usr/include", "/usr/lib/fpc", "/usr/share/fpcsrc"};
        for (const auto& e : fs::directory_iterator("/usr/share"))
            if (e.path().filename().string().rfind("perl", 0) == 0) roots.push_back(e.path());
    }
    // The files, in a fixed order, the size limit shared among the folders that exist (each
    // lexer reads all of them).
    std::error_code ec;
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [&](const std::string& r) { return !fs::exists(r, ec); }),
                roots.end());
    const double perRoot = roots.empty() ? 0 : maxMb * 1e6 / double(roots.size());
    std::vector<fs::path> files;
    uintmax_t total = 0;
    for (const std::string& root : roots) {
        const uintmax_t start = total;
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(
                 root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && !it->is_symlink(ec) && wanted(it->path()))
                found.push_back(it->path());
        std::sort(found.begin(), found.end());
        for (const fs::path& p : found) {
            if (double(total - start) > perRoot) break;
            total += fs::file_size(p, ec);
            files.push_back(p);
        }
    }
    std::printf("%zu files, %.1f MB\n", files.size(), double(total) / 1e6);
    std::vector<std::string> texts;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TSyntaxManager library;
    LoadStandardLexers(library);
    int anomalies = 0;
    std::printf("lexer\tMB/s\ttokens\tanomalies\n");
    for (int32_t l = 0; l < library.LexerCount(); ++l) {
        TSyntAnalyzer& lexer = library.Lexers(l);
        if (!lexerNames.empty() &&
            std::find(lexerNames.begin(), lexerNames.end(), lexer.LexerName()) == lexerNames.end())
            continue;
        int lexerAnomalies = 0;
        for (int32_t r = 0; r < lexer.TokenRules().Count(); ++r) {
            TTokenRule& rule = lexer.TokenRules().Items(r);
            if (!rule.IsInvalid()) continue;
            std::printf("  %s: token rule \"%s\" does not compile\n", lexer.LexerName().c_str(),
                        rule.DisplayName().c_str());
            ++lexerAnomalies;
        }
        int64_t tokens = 0;
        double seconds = 0;
        for (size_t f = 0; f < texts.size(); ++f) {
            TSyntMemoStrings lines;
            lines.SetText(texts[f]);
            TClientSyntAnalyzer an(
                lexer, [&] { return &lines; }, nullptr, nullptr);
            const std::string_view text = lines.Text();
            const auto t0 = std::chrono::steady_clock::now();
            int32_t P = an.NextScanPos();
            bool budget = false;
            while (!an.NextToken(text, P)) {
                for (int32_t r = 0; r < lexer.TokenRules().Count() && !budget; ++r)
                    budget = lexer.TokenRules().Items(r).RegExpr().BudgetExhausted();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            tokens += an.TokenCount();
            int32_t lastEnd = 0;
            bool order = true;
            for (int32_t t = 0; t < an.TokenCount(); ++t) {
                const TSyntToken& tok = an.Tokens(t);
                order = order && tok.StartPos < tok.EndPos && tok.StartPos >= lastEnd;
                lastEnd = tok.EndPos;
            }
            if (budget || !order) {
                std::printf("  %s: %s in %s\n", lexer.LexerName().c_str(),
                            budget ? "a match used up the work budget" : "tokens out of order",
                            files[f].c_str());
                ++lexerAnomalies;
            }
        }
        anomalies += lexerAnomalies;
        std::printf("%s\t%.1f\t%lld\t%d\n", lexer.LexerName().c_str(),
                    seconds > 0 ? double(total) / 1e6 / seconds : 0.0,
                    static_cast<long long>(tokens), lexerAnomalies);
        std::fflush(stdout);
    }
    std::printf("%d anomalies\n", anomalies);
    return anomalies ? 1 : 0;
}
