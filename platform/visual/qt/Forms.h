// The application object and the form base of the class library, on Qt Widgets.
#pragma once

#include "Classes.h"
#include "FormDescription.h"

#include <QApplication>
#include <QTranslator>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TButton;
class TMemo;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Runs an event handler. This is the one place where an exception
    // becomes an error box; the handler's remaining steps are skipped and
    // the program carries on. Qt cannot carry exceptions through its event
    // loop, so every handler of the library's controls comes through here.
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
    int Run() { return exec(); }

    // The desktop entry that started the program, whose icon the desktop
    // shows for its windows.
    void SetDesktopEntry(const std::string& name);

    // The program's icon is the images of its resource folder ":/MAINICON",
    // when it has one: square, each named after its width ("32.rgba"), as
    // premultiplied RGBA bytes.
    static constexpr const char* kIconFolder = ":/MAINICON";

private:
    QString title_;  // the program file's name, the error box's caption
    // Qt's own words (dialogs, buttons) in French when the program speaks
    // French; Qt's are English.
    QTranslator qtWords_;
    // The French of the words that catalog lacks and a file dialog shows.
    class FrenchGaps : public QTranslator {
    public:
        QString translate(const char* context, const char* source, const char* disambiguation,
                          int n) const override;
        bool isEmpty() const override { return false; }
    } qtGaps_;
};

// The running application object.
TApplication* Application();

// A top-level window that owns the non-visual components of its form.
class TForm : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(TBorderStyle borderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(TPosition position READ Position WRITE setPosition)
    Q_PROPERTY(QString fontName READ FontName WRITE setFontName)
    Q_PROPERTY(int fontPixelSize READ FontPixelSize WRITE setFontPixelSize)
public:
    enum TBorderStyle { bsSizeable, bsDialog };
    Q_ENUM(TBorderStyle)
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget* parent = nullptr);
    // The form and its controls as the description gives them.
    explicit TForm(const TFormDescription& description, QWidget* parent = nullptr);

    // The form's controls by name; nullptr when it has none of that name and kind.
    TButton* Button(const char* name) const;
    TMemo* Memo(const char* name) const;

    void Show() { show(); }

    // A dialog frame cannot be resized and has no minimise or maximise button.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle style);
    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    // The font as the form names it; it is drawn with InstalledFamily.
    const QString& FontName() const { return fontName_; }
    void setFontName(const QString& name);
    int FontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int size);

    void setVisible(bool visible) override;

    // A left-button double-click on the form's own surface, outside its controls.
    std::function<void()> OnDblClick;
    // A file dropped anywhere on the form, its controls included; the first
    // one when several are. It runs once the drop is over, through Dispatch.
    std::function<void(const std::string& path)> OnDropFile;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Drops reach the control under the pointer first: the memo would take
    // a file as the text of its name.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString fontName_;
    TBorderStyle borderStyle_ = bsSizeable;
    TPosition position_ = poDesigned;
    bool placed_ = false;
};

}  // namespace platform
