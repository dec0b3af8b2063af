// TFont properties and change notification.
#include "settings/font.h"

namespace kalvet {

// Holds a font's data behind setters that store a value and call OnChange only when it differs
// from the current one. The field setters go through Change, SetData compares and replaces the
// whole record, and SetSize converts points to a height first. StaticClassInfo publishes the same
// setters as properties, so a value set through the table raises the same notification.
const TEnumInfo kFontPitchInfo{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
const TEnumInfo kFontStyleInfo{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};

template <class T>
void TFont::Change(T& field, const T& value) {
    if (field == value) return;
    // Stored before the call, so a handler that reads the font sees the new value.
    field = value;
    if (OnChange) OnChange();
}

void TFont::SetData(const TFontData& data) {
    // However many fields differ, OnChange is called once, where separate setters would call it
    // for each changed field.
    if (FData == data) return;
    FData = data;
    if (OnChange) OnChange();
}

void TFont::SetCharset(TFontCharset v) {
    Change(FData.Charset, v);
}
void TFont::SetColor(TColor v) {
    Change(FData.Color, v);
}
void TFont::SetHeight(int32_t v) {
    Change(FData.Height, v);
}
void TFont::SetName(const std::string& v) {
    Change(FData.Name, v);
}
void TFont::SetOrientation(int32_t v) {
    Change(FData.Orientation, v);
}
void TFont::SetPitch(TFontPitch v) {
    Change(FData.Pitch, v);
}
void TFont::SetStyle(TFontStyles v) {
    // Keeps the low four bits, as many as kFontStyleInfo has names: 19 is stored as 3. The cast
    // restores the field's type, as Change deduces a single T from both arguments.
    Change(FData.Style, static_cast<TFontStyles>(v & 15));
}

int32_t TFont::Size() const {
    const int32_t h = FData.Height < 0 ? -FData.Height : FData.Height;
    // Adding 48, half the divisor, rounds to the nearest point: a height of 13 or -13 gives (936 +
    // 48) / 96 = 10.
    return (h * 72 + 48) / 96;
}

void TFont::SetSize(int32_t points) {
    // The height is stored negative, rounded to the nearest pixel: 10 points give (960 + 36) / 72
    // = 13, so -13, which Size turns back into 10.
    SetHeight(-((points * 96 + 36) / 72));
}

const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo info{
        "TFont",
        nullptr,
        {
            IntProp<TFont>(
                "Charset", TPropKind::Charset, [](const TFont& f) { return f.Charset(); },
                [](TFont& f, int64_t v) {
                    if (v < 0 || v > 255) throw EPropertyError("Invalid charset");
                    f.SetCharset(static_cast<TFontCharset>(v));
                }),
            IntProp<TFont>(
                "Color", TPropKind::Color, [](const TFont& f) { return f.Color(); },
                [](TFont& f, int64_t v) { f.SetColor(static_cast<TColor>(v)); }),
            IntProp<TFont>(
                "Height", TPropKind::Integer, [](const TFont& f) { return f.Height(); },
                [](TFont& f, int64_t v) { f.SetHeight(static_cast<int32_t>(v)); }),
            [] {
                // The lambda is called on the spot, so the entry can be adjusted before it joins
                // the list.
                TPropInfo p = StrProp<TFont>(
                    "Name", [](const TFont& f) -> const std::string& { return f.Name(); },
                    [](TFont& f, const std::string& v) { f.SetName(v); });
                p.IsDefault = {}; // the face is always stored
                return p;
            }(),
            IntPropDef<TFont>(
                "Orientation", TPropKind::Integer, [](const TFont& f) { return f.Orientation(); },
                [](TFont& f, int64_t v) { f.SetOrientation(static_cast<int32_t>(v)); }, 0),
            IntPropDef<TFont>(
                "Pitch", TPropKind::Enumeration, [](const TFont& f) { return int(f.Pitch()); },
                [](TFont& f, int64_t v) {
                    // Accepts 0 to 2, the indexes of the three names in kFontPitchInfo.
                    if (v < 0 || v > 2) throw EPropertyError("Invalid pitch");
                    f.SetPitch(static_cast<TFontPitch>(v));
                },
                0, &kFontPitchInfo),
            IntProp<TFont>(
                "Style", TPropKind::Set, [](const TFont& f) { return f.Style(); },
                [](TFont& f, int64_t v) { f.SetStyle(static_cast<TFontStyles>(v)); }, {},
                &kFontStyleInfo),
        }};
    return info;
}

} // namespace kalvet
