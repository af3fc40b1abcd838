// box-text TITLE: the message of the message box of that title, as UTF-8 on
// standard output, for the window's test to compare with the Linux text.
// box-text --icon TITLE: where the box's icon stands on the screen, as
// "X Y WIDTH HEIGHT", for icon-kind to tell the icon by its colours: the
// icon's handle means nothing in another process.
// Run under the same Wine server as the program that shows the box.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The message is the box's one static control with text; the icon's has none.
BOOL CALLBACK TakeMessage(HWND child, LPARAM found)
{
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    const int length = ::GetWindowTextLengthW(child);
    if (::lstrcmpiW(kind, L"Static") != 0 || length == 0)
        return TRUE;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(child, text.data(), length + 1)));
    *reinterpret_cast<std::wstring*>(found) = text;
    return FALSE;
}

BOOL CALLBACK TakeIcon(HWND child, LPARAM found)
{
    wchar_t kind[16] = {};
    ::GetClassNameW(child, kind, 16);
    if (::lstrcmpiW(kind, L"Static") != 0 || (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool icon = argc == 3 && ::lstrcmpW(argv[1], L"--icon") == 0;
    if (argc != 2 && !icon)
        return 2;
    const HWND box = ::FindWindowW(L"#32770", argv[argc - 1]);
    if (!box)
        return 1;
    if (icon) {
        HWND control = nullptr;
        ::EnumChildWindows(box, TakeIcon, reinterpret_cast<LPARAM>(&control));
        RECT place{};
        if (!control || !::IsWindowVisible(control) || !::GetWindowRect(control, &place))
            return 1;
        std::printf("%ld %ld %ld %ld\n", place.left, place.top, place.right - place.left, place.bottom - place.top);
        return 0;
    }
    std::wstring text;
    ::EnumChildWindows(box, TakeMessage, reinterpret_cast<LPARAM>(&text));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return text.empty() ? 1 : 0;
}
