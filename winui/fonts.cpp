/*
 * Picks a font by trial, because CreateFontW substitutes another face for a missing family instead
 * of failing. FirstAcceptedFont makes the families in turn, selects each through FontDC and stops
 * at the first that passes the caller's test, for which TextFits and HasEveryGlyph can serve.
 */
#include "fonts.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace vantorel {

FontHandle MakeFont(int pixels, BYTE charset, BYTE pitch_and_family, const std::wstring& family) {
    // The negative height sets the em height, so 11 gives an 11-pixel font, not an 11-pixel line
    // cell.
    HFONT font =
        ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch_and_family, family.c_str());
    if (font == nullptr) {
        throw std::runtime_error("Cannot create a font");
    }
    return FontHandle(font);
}

FontDC::FontDC(HWND window, HFONT font) : window_(window), dc_(::GetDC(window)) {
    old_ = ::SelectObject(dc_, font);
}

FontDC::~FontDC() {
    ::SelectObject(dc_, old_);
    ::ReleaseDC(window_, dc_);
}

ChosenFont FirstAcceptedFont(HWND window, std::span<const std::wstring> families,
                             const std::function<FontHandle(const std::wstring&)>& make,
                             const std::function<bool(HDC)>& accepts) {
    for (const std::wstring& family : families) {
        FontHandle font = make(family);
        std::array<wchar_t, LF_FACESIZE> face{};
        bool accepted = false;
        {
            // This scope deselects the font before it is moved out or destroyed; GDI cannot delete
            // a selected font.
            const FontDC dc(window, font.get());
            ::GetTextFaceW(dc.get(), static_cast<int>(face.size()), face.data());
            accepted = accepts(dc.get());
        }
        if (accepted) {
            return {std::move(font), face.data()};
        }
    }
    // The empty face name marks that no family was accepted; `families` must not be empty.
    return {make(families.front()), {}};
}

bool TextFits(HDC dc, const std::wstring& text, int width, int height) {
    RECT needed{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    // With a width of 112, text 120 pixels wide sets right to 120 and fails.
    return needed.right <= width && needed.bottom <= height;
}

bool HasEveryGlyph(HDC dc, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size());
    // Characters the font lacks come back as 0xFFFF.
    return ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                              GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
           std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
}

} // namespace vantorel
