/*
 * Runs a program's forms on the Win32 API: an application object holds the message loop, and a
 * form wraps a top-level window with its buttons and memos. Windows' messages find their form
 * through a pointer kept in the window's user data, and the form's procedure turns them into calls
 * of the form's and buttons' handlers. Those run through Dispatch, which reports exceptions; Post
 * defers a handler by way of the message queue. The application object has to exist before a form
 * is constructed for that form to become the main form, whose window ends the loop when it is
 * destroyed.
 */
#include "Forms.h"

#include "Native.h"
#include "Handlers.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <shellapi.h>

#include <cstdio>

namespace platform {

using win32::Utf8;
using win32::Wide;

namespace {

TApplication* g_application = nullptr;

constexpr UINT kPostedHandler = WM_APP + 1;
constexpr wchar_t kFormClass[] = L"KorvaneForm";
constexpr wchar_t kPostClass[] = L"KorvanePost";

HINSTANCE Instance()
{
    return ::GetModuleHandleW(nullptr);
}

// Takes back ownership of the function that Post allocated: lParam carries the pointer, and the
// unique_ptr frees it once the handler has run.
LRESULT CALLBACK PostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPostedHandler) {
        std::unique_ptr<std::function<void()>> handler(reinterpret_cast<std::function<void()>*>(lParam));
        TApplication::Dispatch(*handler);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TApplication::TApplication(int&, char**)
{
    g_application = this;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A return value equal to the buffer's size means the path was cut off, so the buffer doubles,
    // from 260 to 520 and so on, until the path fits with room to spare. From C:\Tools\edit.exe
    // the steps below then leave the title "edit"; a dot at the very front of the name is kept as
    // part of it.
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    title_ = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    const std::size_t dot = title_.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        title_.resize(dot);

    WNDCLASSEXW post{};
    post.cbSize = sizeof post;
    post.lpfnWndProc = PostProcedure;
    post.hInstance = Instance();
    post.lpszClassName = kPostClass;
    ::RegisterClassExW(&post);
    // HWND_MESSAGE makes this a window that is never shown and only receives messages. Should its
    // creation fail, postWindow_ stays null and Post drops what it is given.
    postWindow_ = ::CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
}

TApplication::~TApplication()
{
    if (postWindow_)
        ::DestroyWindow(static_cast<HWND>(postWindow_));
    g_application = nullptr;
}

TApplication* Application()
{
    return g_application;
}

void TApplication::SetMainForm(TForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
}

// Window procedures call this, and an exception must not unwind through Windows' own frames;
// noexcept would end the program before that could happen. Without an application object the
// message goes to stderr instead of a box.
void TApplication::Dispatch(const std::function<void()>& handler) noexcept
{
    RunHandler(handler, [](const std::exception& error) {
        if (TApplication* application = Application())
            application->ShowException(error);
        else
            std::fprintf(stderr, "%s\n", error.what());
    });
}

void TApplication::Post(std::function<void()> handler)
{
    TApplication* application = Application();
    if (!application || !application->postWindow_)
        return;
    // The function moves to the heap because it has to outlive this call. A successful post hands
    // it to PostProcedure; if the post fails, nobody else will free it, so it is deleted here.
    auto* posted = new std::function<void()>(std::move(handler));
    if (!::PostMessageW(static_cast<HWND>(application->postWindow_), kPostedHandler, 0,
                        reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void TApplication::ShowException(const std::exception& error)
{
    // A main form whose window is gone has a null handle, and the box then has no owner. A hidden
    // owner is dropped as well, so the box stands on its own.
    HWND owner = mainForm_ ? static_cast<HWND>(mainForm_->Handle()) : ::GetActiveWindow();
    if (owner && !::IsWindowVisible(owner))
        owner = nullptr;
    ::MessageBoxW(owner, Wide(ExceptionText ? ExceptionText(error) : DisplayText(error.what())).c_str(), title_.c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

void TApplication::ShowWarning(const std::string& text)
{
    HWND owner = mainForm_ ? static_cast<HWND>(mainForm_->Handle()) : ::GetActiveWindow();
    if (owner && !::IsWindowVisible(owner))
        owner = nullptr;
    ::MessageBoxW(owner, Wide(text).c_str(), title_.c_str(), MB_OK | MB_ICONWARNING | MB_APPLMODAL);
}

int TApplication::Run()
{
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and either ends the loop. After
    // WM_QUIT, wParam is the code given to PostQuitMessage, which is the result of Run.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog keys: Tab and Shift+Tab move the focus, Space and Enter press a button.
        HWND form = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        // A key message is addressed to the focused control, so the dialog keys need its top-level
        // window. When this call returns true it has already processed the message, and
        // dispatching it again would handle it twice.
        if (form && ::IsDialogMessageW(form, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

struct TForm::Procedure {
    static TForm* Of(HWND window)
    {
        return reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    // CreateWindowExW passes the TForm as its last argument, and WM_NCCREATE is where it is stored
    // for the messages that follow. Windows sends some messages even before that one; they find no
    // form and take the default handling.
    static LRESULT CALLBACK Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        TForm* form = Of(window);
        if (!form)
            return ::DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case WM_COMMAND:
            // Only a button's own click: Enter and Escape also come here, as IDOK and IDCANCEL.
            if (HIWORD(wParam) == BN_CLICKED && lParam) {
                for (const auto& button : form->buttons_)
                    if (button->Handle() == reinterpret_cast<HWND>(lParam)) {
                        TApplication::Dispatch(button->OnClick);
                        return 0;
                    }
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            // Clicks on a control go to the control: this is the bare surface.
            TApplication::Dispatch(form->OnDblClick);
            return 0;
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            std::string path;
            if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
                // The length leaves out the terminating NUL, which the call still writes: a path
                // of 8 characters needs a buffer of 9 and is then resized to 8.
                const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
                std::wstring wide(length + 1, L'\0');
                ::DragQueryFileW(drop, 0, wide.data(), length + 1);
                wide.resize(length);
                path = Utf8(wide);
            }
            ::DragFinish(drop);
            // After the drop has ended, so that the source is not kept waiting
            // behind an error box.
            if (!path.empty() && form->OnDropFile)
                TApplication::Post([form, path] { form->OnDropFile(path); });
            return 0;
        }
        case WM_ACTIVATE:
            // The focus comes back to the control that had it, after an error box or a dialog.
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Only a control of this form is remembered. If the focus is elsewhere, the
                // previous focus_ stays as it was.
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(window, focus))
                    form->focus_ = focus;
            } else if (form->focus_ && ::IsWindow(static_cast<HWND>(form->focus_))) {
                ::SetFocus(static_cast<HWND>(form->focus_));
                // Returning here keeps the message from the default handling, which would set the
                // focus to the form's own window and undo the line above.
                return 0;
            }
            break;
        case WM_DESTROY:
            // Clearing the handle tells the destructor that there is no window left to destroy,
            // and makes a later Show do nothing.
            form->handle_ = nullptr;
            if (Application() && Application()->MainForm() == form)
                ::PostQuitMessage(0);
            return 0;
        default:
            break;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
};

// Creates the window hidden, then its controls, then their order. The window comes first because
// the controls need it as their parent, and handle_ is still null while creation messages arrive.
TForm::TForm(const TFormDescription& description) : TComponent(nullptr), centred_(description.screenCenter)
{
    // The window class is registered once for all forms, when the first is constructed. Without
    // CS_DBLCLKS its windows would receive no WM_LBUTTONDBLCLK, and OnDblClick would not run.
    static const bool registered = [] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.style = CS_DBLCLKS;
        form.lpfnWndProc = Procedure::Run;
        form.hInstance = Instance();
        form.hIcon = ::LoadIconW(Instance(), L"MAINICON");
        form.hIconSm = static_cast<HICON>(::LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                       ::GetSystemMetrics(SM_CXSMICON),
                                                       ::GetSystemMetrics(SM_CYSMICON), 0));
        form.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        form.lpszClassName = kFormClass;
        return ::RegisterClassExW(&form) != 0;
    }();
    (void)registered;

    // A dialog frame: not resizable, no minimise or maximise button.
    const DWORD style = description.dialogFrame ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU)
                                                : WS_OVERLAPPEDWINDOW;
    const DWORD exStyle = WS_EX_CONTROLPARENT | (description.dialogFrame ? WS_EX_DLGMODALFRAME : 0);
    // The description gives the client area, but CreateWindowExW wants the outer size. With
    // borders of 3 and a caption of 22, a 400 by 300 area becomes (-3, -25, 403, 303), hence 406
    // by 328.
    RECT frame{0, 0, description.clientWidth, description.clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    HWND window = ::CreateWindowExW(exStyle, kFormClass, Wide(description.caption).c_str(), style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                    nullptr, Instance(), this);
    handle_ = window;
    font_ = win32::CreateDesignFont(description.fontName, description.fontPixelSize);
    // The stock font is only borrowed: font_ stays null then, so the destructor does not delete
    // it.
    void* font = font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT);

    int id = win32::kFirstControlId;
    for (const TControlDescription& control : description.controls) {
        if (control.kind == TControlKind::Button)
            buttons_.push_back(std::make_unique<TButton>(window, control, id++, font));
        else
            memos_.push_back(std::make_unique<TMemo>(window, control, id++, font));
    }
    // The tab order is the controls' order on the form.
    HWND previous = HWND_TOP;
    // Each control is placed right behind the previous one in the window order, which is what Tab
    // follows. Names that match no control are skipped, and the first one found gets the initial
    // focus.
    for (const char* name : description.tabOrder) {
        HWND control = nullptr;
        if (TButton* button = Button(name))
            control = static_cast<HWND>(button->Handle());
        else if (TMemo* memo = Memo(name))
            control = static_cast<HWND>(memo->Handle());
        if (!control)
            continue;
        ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!focus_)
            focus_ = control;
        previous = control;
    }
    ::DragAcceptFiles(window, TRUE);
    if (Application())
        Application()->SetMainForm(this);
}

TForm::~TForm()
{
    if (Application() && Application()->MainForm() == this)
        Application()->SetMainForm(nullptr);
    // The controls go while the form's window and font still exist; the font is deleted last, when
    // no window uses it any more.
    buttons_.clear();
    memos_.clear();
    if (handle_)
        ::DestroyWindow(static_cast<HWND>(handle_));
    if (font_)
        ::DeleteObject(static_cast<HFONT>(font_));
}

TButton* TForm::Button(const char* name) const
{
    for (const auto& button : buttons_)
        if (button->Name() == name)
            return button.get();
    return nullptr;
}

TMemo* TForm::Memo(const char* name) const
{
    for (const auto& memo : memos_)
        if (memo->Name() == name)
            return memo.get();
    return nullptr;
}

void TForm::Show()
{
    HWND window = static_cast<HWND>(handle_);
    if (!window)
        return;
    // The position is set on the first Show only, so a form shown again stays where the user left
    // it.
    if (!placed_) {
        placed_ = true;
        if (centred_) {
            RECT frame;
            ::GetWindowRect(window, &frame);
            const int width = frame.right - frame.left, height = frame.bottom - frame.top;
            // On a screen 1920 wide, a frame of 406 starts at (1920 - 406) / 2 = 757.
            const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
            const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
            ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    if (focus_)
        ::SetFocus(static_cast<HWND>(focus_));
}

}  // namespace platform
