// TSyntTextSource: one text and one analysis shared by several editors.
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
    // Replaces the analysis; editors are told that the whole text changed.
    void SetSyntaxAnalyzer(TSyntAnalyzer* lexer);
    [[nodiscard]] TClientSyntAnalyzer* Analysis() const { return FAnalysis.get(); }

    // Editors attach when their text source is set and detach when it changes or they go.
    // An editor may take text changes, analysis notifications or both (nullptr for none).
    void Attach(void* editor, IMemoTextClient* text, IMemoAnalysisClient* analysis);
    void Detach(void* editor);
    void AnalysisRestarted() override;
    void AnalysisFinished() override;
    // The analysed lexer is going: the analysis goes with it.
    void AnalysisLexerDestroyed() override;

private:
    struct TClient {
        void* Editor;
        IMemoTextClient* Text;
        IMemoAnalysisClient* Analysis;
    };
    void TellWholeTextChanged();

    IScheduler* FScheduler;
    TSyntMemoStrings FLines;
    std::unique_ptr<TClientSyntAnalyzer> FAnalysis;
    std::vector<TClient> FClients;
    bool FDestroying = false;
};

} // namespace kalvet
