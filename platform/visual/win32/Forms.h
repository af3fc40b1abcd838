// The application object and the form base of the class library, on the
// Win32 API. The same classes as the Qt back end's, for the same form code.
#pragma once

#include "Classes.h"
#include "FormDescription.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TButton;
class TMemo;
class TForm;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs an event handler. This is the one place where an exception
    // becomes an error box; the handler's remaining steps are skipped and
    // the program carries on. Every handler of the controls comes through here.
    static void Dispatch(const std::function<void()>& handler) noexcept;
    // Runs handler through Dispatch once the message loop is idle.
    static void Post(std::function<void()> handler);

    void ShowException(const std::exception& error);
    // A box with the warning icon, distinct from the error box, that the
    // user closes with OK.
    void ShowWarning(const std::string& text);
    // What the error box says for an exception; its message, as DisplayText
    // has it, when the program sets nothing here.
    std::function<std::string(const std::exception&)> ExceptionText;

    // The message loop, until the main window is closed.
    int Run();

    // Windows has no desktop entries; the icon is the program's resource.
    void SetDesktopEntry(const std::string&) {}

    // The first form shown; closing it ends the message loop.
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form);

private:
    std::wstring title_;  // the program file's name without its extension: the error box's caption
    TForm* mainForm_ = nullptr;
    void* postWindow_ = nullptr;  // a message-only window that runs what Post queues
};

TApplication* Application();

// A top-level window that owns the non-visual components of its form.
class TForm : public TComponent {
public:
    explicit TForm(const TFormDescription& description);
    ~TForm() override;

    TButton* Button(const char* name) const;
    TMemo* Memo(const char* name) const;

    void Show();

    // A left-button double-click on the form's own surface, outside its controls.
    std::function<void()> OnDblClick;
    // A file dropped anywhere on the form, its controls included; the first
    // one when several are. It runs once the drop is over, through Dispatch.
    std::function<void(const std::string& path)> OnDropFile;

    void* Handle() const { return handle_; }

private:
    // Windows' procedure for forms.
    struct Procedure;

    void* handle_ = nullptr;
    void* font_ = nullptr;
    void* focus_ = nullptr;  // the control that has the focus, or had it last
    bool centred_ = false;
    bool placed_ = false;
    std::vector<std::unique_ptr<TButton>> buttons_;
    std::vector<std::unique_ptr<TMemo>> memos_;
};

}  // namespace platform
