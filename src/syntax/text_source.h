// TSyntTextSource: one text and its analysis, and the editors that show it: the text of one
// editor or a text shared by several.
#pragma once

#include "syntax/analysis.h"

#include <memory>
#include <vector>

namespace kalvet {

// An editor that follows the changes of a shared text.
class IMemoTextClient {
public:
    virtual ~IMemoTextClient() = default;
    virtual void TextChanged(TSyntMemoStrings& sender, int32_t pos, int32_t count,
                             int32_t lineChange) = 0;
    // A batch of edits starts (true) or has ended (false): the changes between are heard
    // while the text already holds all of them, so a client may keep them until the end.
    virtual void TextBatch(bool /*starting*/) {}
};

class TSyntTextSource final : public TComponent, public IMemoAnalysisClient {
public:
    explicit TSyntTextSource(IScheduler* scheduler = nullptr, TComponent* owner = nullptr);
    ~TSyntTextSource() override;
    TSyntTextSource(const TSyntTextSource&) = delete;
    TSyntTextSource& operator=(const TSyntTextSource&) = delete;

    [[nodiscard]] TSyntMemoStrings& Lines() { return FLines; }
    // Copies the text of another store.
    void SetLines(const TSyntMemoStrings& source) { FLines.SetText(source.Text()); }
    [[nodiscard]] TSyntAnalyzer* SyntaxAnalyzer() const {
        return FAnalysis ? &FAnalysis->Owner() : nullptr;
    }
    // Replaces the analysis; editors of a shared text are told that the whole text changed.
    void SetSyntaxAnalyzer(TSyntAnalyzer* lexer);
    // Whether a new or lost analysis reaches the editors as a replacement of the whole text
    // (true: a text shared by editors) or only as analysis notifications (false: the text of
    // one editor, which handles a lexer change itself).
    [[nodiscard]] bool Shared() const { return FShared; }
    void SetShared(bool value) { FShared = value; }
    [[nodiscard]] TClientSyntAnalyzer* Analysis() const { return FAnalysis.get(); }
    // The line store's batch of edits (TSyntMemoStrings::ApplyEdits), every attached editor
    // told when it starts and ends.
    void ApplyEdits(const std::vector<TTextEdit>& edits);

    // Editors attach when their text source is set and detach when it changes or they go.
    // An editor may take text changes, analysis notifications or both (nullptr for none); the
    // pair of interfaces names the editor.
    void Attach(IMemoTextClient* text, IMemoAnalysisClient* analysis);
    void Detach(IMemoTextClient* text, IMemoAnalysisClient* analysis);
    void AnalysisRestarted() override;
    void AnalysisFinished() override;
    // The analysed lexer is going: the analysis goes with it.
    void AnalysisLexerDestroyed() override;

private:
    struct TClient {
        IMemoTextClient* Text;
        IMemoAnalysisClient* Analysis;
    };
    void TellWholeTextChanged();

    IScheduler* FScheduler;
    TSyntMemoStrings FLines;
    std::unique_ptr<TClientSyntAnalyzer> FAnalysis;
    std::vector<TClient> FClients;
    bool FShared = true;
    bool FDestroying = false;
};

} // namespace kalvet
