// TFont: font data with published properties and a change notification, used by
// styles, the editor and the property store.
#pragma once

#include "platform/graphics.h"
#include "settings/properties.h"

#include <functional>

namespace kalvet {

class TFont final : public TPersistent {
public:
    TFont() = default;
    explicit TFont(TFontData data) : FData(std::move(data)) {}
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    [[nodiscard]] const TFontData& Data() const { return FData; }
    void Assign(const TFont& other) { SetData(other.FData); }
    void SetData(const TFontData& data);

    [[nodiscard]] TFontCharset Charset() const { return FData.Charset; }
    [[nodiscard]] TColor Color() const { return FData.Color; }
    [[nodiscard]] int32_t Height() const { return FData.Height; }
    [[nodiscard]] const std::string& Name() const { return FData.Name; }
    [[nodiscard]] int32_t Orientation() const { return FData.Orientation; }
    [[nodiscard]] TFontPitch Pitch() const { return FData.Pitch; }
    [[nodiscard]] TFontStyles Style() const { return FData.Style; }
    void SetCharset(TFontCharset v);
    void SetColor(TColor v);
    void SetHeight(int32_t v);
    void SetName(const std::string& v);
    void SetOrientation(int32_t v);
    void SetPitch(TFontPitch v);
    void SetStyle(TFontStyles v);
    // Size in points at 96 pixels per inch, as the font dialogs show it.
    [[nodiscard]] int32_t Size() const;
    void SetSize(int32_t points);

    std::function<void()> OnChange;

private:
    template <class T>
    void Change(T& field, const T& value);
    TFontData FData;
};

extern const TEnumInfo kFontPitchInfo;
extern const TEnumInfo kFontStyleInfo;

} // namespace kalvet
