// Text source: forwards changes to the analysis and then to every attached editor.
#include "syntax/text_source.h"

#include <algorithm>

namespace kalvet {

// Passes each line change first to the analysis, if there is one, and then to the attached
// clients, whose text and analysis interfaces are called separately. Replacing or losing the lexer
// drops the analysis and tells the clients in a way that depends on FShared. Notification loops
// run over a copy of FClients, so a client may attach or detach inside a callback without
// invalidating the iteration.
TSyntTextSource::TSyntTextSource(IScheduler* scheduler, TComponent* owner)
    : TComponent(owner), FScheduler(scheduler) {
    FLines.OnLinesChanged = [this](TSyntMemoStrings& sender, int32_t pos, int32_t count,
                                   int32_t lineChange) {
        if (FAnalysis) FAnalysis->TextChanged(pos, count);
        const std::vector<TClient> clients = FClients;
        for (const TClient& c : clients)
            if (c.Text) c.Text->TextChanged(sender, pos, count, lineChange);
    };
}

TSyntTextSource::~TSyntTextSource() {
    // Set before the analysis goes, so that an AnalysisLexerDestroyed call from here on notifies
    // no client.
    FDestroying = true;
    FAnalysis.reset();
}

void TSyntTextSource::TellWholeTextChanged() {
    const std::vector<TClient> clients = FClients;
    for (const TClient& c : clients)
        if (c.Text) c.Text->TextChanged(FLines, -1, 0, 0);
}

void TSyntTextSource::ApplyEdits(const std::vector<TTextEdit>& edits) {
    // The destructor sends TextBatch(false) even when ApplyEdits throws, and to the same copied
    // list that got TextBatch(true), so starts and ends stay paired.
    struct TBatch {
        std::vector<TClient> Clients;
        explicit TBatch(std::vector<TClient> clients) : Clients(std::move(clients)) {
            for (const TClient& c : Clients)
                if (c.Text) c.Text->TextBatch(true);
        }
        ~TBatch() {
            for (const TClient& c : Clients)
                if (c.Text) c.Text->TextBatch(false);
        }
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
    };
    TBatch batch(FClients);
    FLines.ApplyEdits(edits);
}

void TSyntTextSource::SetSyntaxAnalyzer(TSyntAnalyzer* lexer) {
    // Also covers null when there is no analysis.
    if (lexer == SyntaxAnalyzer()) return;
    FAnalysis.reset();
    if (lexer)
        FAnalysis = std::make_unique<TClientSyntAnalyzer>(
            *lexer, [this] { return &FLines; }, this, FScheduler);
    if (FShared) TellWholeTextChanged();
    // Without an analysis nothing is left to report an end, so the clients are told here.
    if (!FAnalysis) AnalysisFinished();
}

void TSyntTextSource::AnalysisLexerDestroyed() {
    FAnalysis.reset();
    if (FDestroying) return;
    if (FShared) {
        TellWholeTextChanged();
        return;
    }
    const std::vector<TClient> clients = FClients;
    for (const TClient& c : clients)
        if (c.Analysis) c.Analysis->AnalysisLexerDestroyed();
}

void TSyntTextSource::Attach(IMemoTextClient* text, IMemoAnalysisClient* analysis) {
    // Attaching the same pair again moves it to the end instead of notifying it twice.
    Detach(text, analysis);
    FClients.push_back({text, analysis});
}

void TSyntTextSource::Detach(IMemoTextClient* text, IMemoAnalysisClient* analysis) {
    // Both pointers must match: detaching {text, nullptr} leaves {text, analysis} attached.
    FClients.erase(
        std::remove_if(FClients.begin(), FClients.end(),
                       [&](const TClient& c) { return c.Text == text && c.Analysis == analysis; }),
        FClients.end());
}

void TSyntTextSource::AnalysisRestarted() {
    const std::vector<TClient> clients = FClients;
    for (const TClient& c : clients)
        if (c.Analysis) c.Analysis->AnalysisRestarted();
}

void TSyntTextSource::AnalysisFinished() {
    const std::vector<TClient> clients = FClients;
    for (const TClient& c : clients)
        if (c.Analysis) c.Analysis->AnalysisFinished();
}

} // namespace kalvet
