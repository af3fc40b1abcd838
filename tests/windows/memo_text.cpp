// memo-text TITLE: the text of the memo (the EDIT control) of the window of
// that title, as UTF-8 on standard output, as the window shows it: the
// window's test compares it with what the Linux window shows. Asked with
// WM_GETTEXT, which crosses processes, where GetWindowText would give a
// control's caption only. Run under the same Wine server as the program.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

BOOL CALLBACK TakeEdit(HWND child, LPARAM found)
{
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    if (::lstrcmpiW(kind, L"Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    HWND memo = nullptr;
    if (window)
        ::EnumChildWindows(window, TakeEdit, reinterpret_cast<LPARAM>(&memo));
    if (!memo)
        return 1;
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(memo, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
        return 1;
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    if (!::SendMessageTimeoutW(memo, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                               10000, &got))
        return 1;
    text.resize(got);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    _setmode(_fileno(stdout), _O_BINARY);  // the memo's CR LF as they are
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}
