// The window's fonts: the design's families where they are installed, and
// stand-ins chosen by what they must show where they are not.
#include "serinit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantorel {
namespace {

using window_rules::kControls;

// Tooltips get the 12-pixel message font at 96 dpi on Windows; the hint's
// Thai marks need that size to stay legible.
constexpr int kHintFontPixels = 12;

// Fonts that may hold the hint's Thai glyphs, in order of preference:
// Windows' own first, then the Thai fonts of Linux systems running wine.
const std::array<std::wstring, 9> kHintFontCandidates = {
    L"Tahoma",  L"Leelawadee UI", L"Microsoft Sans Serif", L"Loma", L"Garuda", L"Waree", L"Norasi",
    L"Kinnari", L"Sawasdee"};

template <std::size_t N>
std::array<std::wstring, N> Families(const std::array<std::string_view, N>& families) {
    std::array<std::wstring, N> wide;
    std::transform(families.begin(), families.end(), wide.begin(), Widen);
    return wide;
}

} // namespace

double TMainFrm::ApplyFonts(UINT dpi) {
    const int pixels = window_rules::FontPixels(static_cast<double>(dpi));
    const auto& label = kControls[window_rules::ControlIndex("Label1")];
    const std::wstring caption = Widen(label.caption);

    // The design's scale with the font selected in `dc`.
    const auto scale_with = [dpi](HDC dc) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        return window_rules::DesignScale(static_cast<double>(dpi), metrics.tmHeight);
    };
    // The window's font is the first family in which the label's caption
    // fits its rectangle at the scale that font gives. A wider stand-in for
    // a missing design font would push the caption's end out of sight. When
    // none fits, the first is kept.
    ChosenFont window = FirstAcceptedFont(
        window_, Families(window_rules::kWindowFontFamilies),
        [pixels](const std::wstring& family) {
            return MakeFont(pixels, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, family);
        },
        [&](HDC dc) {
            const window_rules::Rect box = window_rules::Scaled(label.rect, scale_with(dc));
            RECT needed{0, 0, box.width, 0};
            ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
                        DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
            return needed.right <= box.width && needed.bottom <= box.height;
        });
    double scale = 1.0;
    {
        const FontDC dc(window_, window.font.get());
        scale = scale_with(dc.get());
    }

    // Asked for by name alone, Courier New may come out proportional where
    // it is not installed; the pitch makes the stand-in fixed-pitch too.
    FontHandle list_font = MakeFont(pixels, ANSI_CHARSET, FIXED_PITCH | FF_MODERN,
                                    Widen(window_rules::kListFontFamilies.front()));

    const std::size_t list = window_rules::ControlIndex("Serinit_ASM_LST");
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const HFONT font = i == list ? list_font.get() : window.font.get();
        ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    window_font_ = std::move(window.font);
    window_face_ = std::move(window.face);
    list_font_ = std::move(list_font);
    return scale;
}

void TMainFrm::ChooseHintFont(UINT dpi) {
    const std::wstring hint = Widen(window_rules::kListHint);
    const int pixels = ::MulDiv(kHintFontPixels, static_cast<int>(dpi), window_rules::kDesignDpi);
    ChosenFont chosen = FirstAcceptedFont(
        window_, kHintFontCandidates,
        [pixels](const std::wstring& family) {
            return MakeFont(pixels, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, family);
        },
        [&hint](HDC dc) {
            // The glyphs decide, whatever font the name was mapped to.
            std::vector<WORD> glyphs(hint.size());
            return ::GetGlyphIndicesW(dc, hint.c_str(), static_cast<int>(hint.size()),
                                      glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
                   std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
        });
    hint_family_ = chosen.face;
    if (hint_family_.empty()) {
        return; // no font covers the hint: the tooltip keeps its own
    }
    ::SendMessageW(hint_, WM_SETFONT, reinterpret_cast<WPARAM>(chosen.font.get()), TRUE);
    hint_font_ = std::move(chosen.font);
}

} // namespace vantorel
