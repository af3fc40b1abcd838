#include "Dialogs.h"

#include "Forms.h"
#include "Native.h"

#include <commdlg.h>
#include <dlgs.h>

namespace platform {

namespace {

// Wine's dialog makes the chosen path in a buffer of MAX_PATH characters
// and overruns it on a longer one, as a 255-character name makes in any
// folder but a root; so such a path is made here, from the name typed and
// the folder shown, when OK is pressed, and the dialog closed as Cancel
// closes it. The dialog's window is caught as it is made.
struct LongChoice {
    HHOOK hook = nullptr;
    HWND dialog = nullptr;
    WNDPROC proc = nullptr;
    std::wstring path;
};
thread_local LongChoice* t_choice = nullptr;

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What is typed, made whole as the dialog would: a name is in the folder
// shown, a path from a root on the folder's drive.
std::wstring TypedPath(HWND dialog)
{
    HWND box = ::GetDlgItem(dialog, cmb13);
    if (!box)
        box = ::GetDlgItem(dialog, edt1);
    const std::wstring typed = box ? WindowText(box) : std::wstring();
    if (typed.size() >= 2 && (typed[1] == L':' || (typed[0] == L'\\' && typed[1] == L'\\')))
        return typed;
    std::wstring folder(32768, L'\0');
    const LRESULT length = ::SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(folder.data()));
    if (typed.empty() || length <= 1 || static_cast<std::size_t>(length) > folder.size())
        return {};
    folder.resize(static_cast<std::size_t>(length) - 1);
    if (typed[0] == L'\\' || typed[0] == L'/')
        return folder.substr(0, 2) + typed;
    return folder.back() == L'\\' ? folder + typed : folder + L'\\' + typed;
}

LRESULT CALLBACK TakeLongPath(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!t_choice)
        return ::DefDlgProcW(dialog, message, wParam, lParam);
    LongChoice& choice = *t_choice;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && choice.path.empty()) {
        const std::wstring path = native::FullPath(TypedPath(dialog));
        if (path.size() >= MAX_PATH) {
            choice.path = path;
            return ::CallWindowProcW(choice.proc, dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    return ::CallWindowProcW(choice.proc, dialog, message, wParam, lParam);
}

// The first window of the dialog class that is no child: the dialog itself.
LRESULT CALLBACK CatchDialog(int code, WPARAM wParam, LPARAM lParam)
{
    LongChoice* choice = t_choice;
    if (code == HCBT_CREATEWND && choice && !choice->dialog) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        wchar_t kind[8] = {};
        if (!(create->lpcs->style & WS_CHILD) && ::GetClassNameW(window, kind, 8) && ::lstrcmpW(kind, L"#32770") == 0) {
            choice->dialog = window;
            choice->proc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TakeLongPath)));
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool TFileDialog::Execute()
{
    // The longest path the wide API takes.
    std::wstring buffer(32768, L'\0');
    std::wstring last = win32::Wide(fileName_), folder;
    // Nor does Wine's dialog take so long a path to start from: it is given
    // the folder and the name apart.
    if (last.size() >= MAX_PATH) {
        const std::size_t slash = last.find_last_of(L"\\/");
        if (slash != std::wstring::npos && slash + 1 < MAX_PATH - 12)
            folder = last.substr(0, slash + 1);
        last.erase(0, slash == std::wstring::npos ? 0 : slash + 1);
    }
    if (last.size() < buffer.size())
        buffer.replace(0, last.size(), last);
    const auto* form = dynamic_cast<const TForm*>(Owner());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form ? static_cast<HWND>(form->Handle()) : ::GetActiveWindow();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The only option: no read-only check box. No overwrite prompt, no test
    // that the file or its folder exists.
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    LongChoice choice;
    t_choice = &choice;
    choice.hook = ::SetWindowsHookExW(WH_CBT, CatchDialog, nullptr, ::GetCurrentThreadId());
    const BOOL chosen = save_ ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (choice.hook)
        ::UnhookWindowsHookEx(choice.hook);
    t_choice = nullptr;
    if (!choice.path.empty()) {
        fileName_ = win32::Utf8(choice.path);
        return true;
    }
    if (!chosen)
        return false;
    buffer.resize(buffer.find(L'\0'));
    if (buffer.empty())
        return false;
    fileName_ = win32::Utf8(buffer);
    return true;
}

}  // namespace platform
