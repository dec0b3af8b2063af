// TMemoSearchTarget: an editor as the target of the search engine's finders.
#pragma once

#include "editor/model/memo.h"
#include "text/search.h"

#include <functional>

namespace kalvet {

// Lives no longer than its editor (the owner of both destroys it first); going away clears the
// Control of the finders that search it.
class TMemoSearchTarget final : public ISearchTarget {
public:
    explicit TMemoSearchTarget(TCustomSyntaxMemo& memo) : FMemo(memo) {}

    [[nodiscard]] TCustomSyntaxMemo& Memo() const { return FMemo; }
    // Gives the editor's window the focus; the model alone has none.
    std::function<void()> OnFocus;

    [[nodiscard]] std::string_view Text() const override { return FMemo.Lines().Text(); }
    [[nodiscard]] int32_t CaretStrPos() const override { return FMemo.CaretStrPos(); }
    void SetCaretStrPos(int32_t offset) override { FMemo.SetCaretStrPos(offset); }
    [[nodiscard]] int32_t SelStart() const override { return FMemo.SelStart(); }
    [[nodiscard]] int32_t SelLength() const override { return FMemo.SelLength(); }
    void SetSelection(int32_t start, int32_t length) override { FMemo.SetSelection(start, length); }
    [[nodiscard]] std::string WordAtCaret() const override;
    void BeginUpdate() override { FMemo.BeginUpdate(); }
    void EndUpdate() override { FMemo.EndUpdate(); }
    [[nodiscard]] bool CanReplace(int32_t offset, int32_t count) override;
    bool ReplaceRange(int32_t offset, int32_t count, std::string_view text) override;
    void AddSearchMark(int32_t offset, int32_t length, bool keep) override;
    void Repaint() override { FMemo.Layout().Invalidate(); }
    void SetFocus() override {
        if (OnFocus) OnFocus();
    }

private:
    TCustomSyntaxMemo& FMemo;
};

} // namespace kalvet
