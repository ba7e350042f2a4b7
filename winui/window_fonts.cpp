// The window's fonts: the design's families where they are installed, and
// stand-ins chosen by what they must show where they are not.
#include "serinit.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vantorel {
namespace {

using window_rules::kControls;

std::vector<std::wstring> Families(const window_rules::FontDesign& design) {
    std::vector<std::wstring> wide;
    std::transform(design.on_windows.begin(), design.on_windows.end(), std::back_inserter(wide),
                   Widen);
    return wide;
}

// A font of `design` `pixels` high, of `family`: a fixed pitch keeps a
// stand-in for a missing family fixed-pitch too.
FontHandle MakeDesignFont(const window_rules::FontDesign& design, int pixels,
                          const std::wstring& family) {
    return design.fixed_pitch ? MakeFont(pixels, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, family)
                              : MakeFont(pixels, DEFAULT_CHARSET, DEFAULT_PITCH | FF_SWISS, family);
}

} // namespace

double TMainFrm::ApplyFonts(UINT dpi) {
    const auto& label = window_rules::Design(window_rules::ControlId::Label1);
    const window_rules::FontDesign& window_design = *label.font;
    const auto pixels_of = [dpi](const window_rules::FontDesign& font) {
        return window_rules::FontPixels(font, static_cast<double>(dpi));
    };
    const int pixels = pixels_of(window_design);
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
        window_, Families(window_design),
        [&](const std::wstring& family) { return MakeDesignFont(window_design, pixels, family); },
        [&](HDC dc) {
            const window_rules::Rect box = window_rules::Scaled(label.rect, scale_with(dc));
            return TextFits(dc, caption, box.width, box.height);
        });
    double scale = 1.0;
    {
        const FontDC dc(window_, window.font.get());
        scale = scale_with(dc.get());
    }

    // A control with a font of its own gets its design's first family.
    std::vector<FontHandle> own_fonts;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        HFONT font = window.font.get();
        if (kControls[i].font != &window_design) {
            own_fonts.push_back(MakeDesignFont(*kControls[i].font, pixels_of(*kControls[i].font),
                                               Widen(kControls[i].font->on_windows.front())));
            font = own_fonts.back().get();
        }
        ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    window_font_ = std::move(window.font);
    window_face_ = std::move(window.face);
    own_fonts_ = std::move(own_fonts);
    return scale;
}

void TMainFrm::ChooseHintFont(UINT dpi) {
    const auto hinted = std::find_if(kControls.begin(), kControls.end(),
                                     [](const auto& c) { return c.hint_font != nullptr; });
    if (hinted == kControls.end()) {
        return;
    }
    const window_rules::FontDesign& design = *hinted->hint_font;
    const std::wstring hint = Widen(hinted->hint);
    const int pixels = window_rules::FontPixels(design, static_cast<double>(dpi));
    ChosenFont chosen = FirstAcceptedFont(
        window_, Families(design),
        [&](const std::wstring& family) { return MakeDesignFont(design, pixels, family); },
        [&hint](HDC dc) { return HasEveryGlyph(dc, hint); });
    hint_family_ = chosen.face;
    if (hint_family_.empty()) {
        return; // no font covers the hint: the tooltip keeps its own
    }
    ::SendMessageW(hint_, WM_SETFONT, reinterpret_cast<WPARAM>(chosen.font.get()), TRUE);
    hint_font_ = std::move(chosen.font);
}

} // namespace vantorel
