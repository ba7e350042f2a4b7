#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <windows.h>

namespace vantorel {

// Deletes a GDI font when it goes out of scope.
struct FontDeleter {
    void operator()(HFONT font) const noexcept { ::DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// A font `pixels` high (character height) of `family`, or of the font the
// system maps that name to. Throws std::runtime_error when none can be made.
FontHandle MakeFont(int pixels, BYTE charset, BYTE pitch_and_family, const std::wstring& family);

// The screen DC of `window` with `font` selected for as long as it lives.
class FontDC {
public:
    FontDC(HWND window, HFONT font);
    ~FontDC();
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// A font chosen from candidates, with the face the system gave it.
struct ChosenFont {
    FontHandle font;
    std::wstring face; // empty when no candidate was accepted
};

// The first of `families` whose font, made by `make`, `accepts` (measured
// in a DC of `window` with that font selected). A family that is not
// installed is mapped to another font, which is then judged instead. When
// none is accepted: the first family's font and an empty face.
ChosenFont FirstAcceptedFont(HWND window, std::span<const std::wstring> families,
                             const std::function<FontHandle(const std::wstring&)>& make,
                             const std::function<bool(HDC)>& accepts);

// Whether `text`, drawn on one line in the font selected in `dc`, fits a
// box `width` by `height` pixels.
bool TextFits(HDC dc, const std::wstring& text, int width, int height);

// Whether the font selected in `dc` itself has a glyph for every character
// of `text`, whatever font its name was mapped to.
bool HasEveryGlyph(HDC dc, const std::wstring& text);

} // namespace vantorel
