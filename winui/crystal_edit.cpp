// The crystal field's subclass: every character typed into the field, by
// the keyboard or by an input method, passes the key filter first.
#include "serinit.h"

#include <commctrl.h>
#include <imm.h>

namespace vantorel {

LRESULT CALLBACK TMainFrm::EditProc(HWND edit, UINT message, WPARAM w_param, LPARAM l_param,
                                    UINT_PTR id, DWORD_PTR frm) {
    auto* self = reinterpret_cast<TMainFrm*>(frm);
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(edit, &TMainFrm::EditProc, id);
        return ::DefSubclassProc(edit, message, w_param, l_param);
    }
    LRESULT result = 0;
    if (!self->RunHandler([&] { result = self->HandleEditMessage(message, w_param, l_param); })) {
        return 0; // the failure has been shown; the message goes no further
    }
    return result;
}

LRESULT TMainFrm::HandleEditMessage(UINT message, WPARAM w_param, LPARAM l_param) {
    HWND edit = Crystal_Edit;
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter belongs to the field (it calculates), not to the dialog manager.
        LRESULT code = ::DefSubclassProc(edit, message, w_param, l_param);
        const auto* msg = reinterpret_cast<const MSG*>(l_param);
        if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_IME_COMPOSITION:
        // The edit control would insert an input method's finished text
        // itself; the default procedure instead sends it as WM_IME_CHAR,
        // one character at a time, through the filter below.
        if ((l_param & GCS_RESULTSTR) != 0) {
            return ::DefWindowProcW(edit, message, w_param, l_param);
        }
        return ::DefSubclassProc(edit, message, w_param, l_param);
    case WM_CHAR:
    case WM_IME_CHAR: {
        auto key = static_cast<wchar_t>(w_param);
        Crystal_EditKeyPress(edit, key);
        if (key == 0) {
            return 0;
        }
        // An input method's character goes in as if typed.
        return ::DefSubclassProc(edit, WM_CHAR, key, l_param);
    }
    default:
        return ::DefSubclassProc(edit, message, w_param, l_param);
    }
}

} // namespace vantorel
