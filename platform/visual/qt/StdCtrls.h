// Buttons and memos of the class library, on Qt Widgets.
#pragma once

#include "Classes.h"
#include "MemoText.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    std::function<void()> OnClick;
};

// Text maps to memo characters line by line as TMemoEncoding says.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString fontName READ FontName WRITE setFontName)
    Q_PROPERTY(int fontPixelSize READ FontPixelSize WRITE setFontPixelSize)
public:
    static constexpr std::size_t kCapacity = kMemoCapacity;
    static constexpr std::size_t kMaxLineLength = kMemoMaxLineLength;

    explicit TMemo(QWidget* parent = nullptr);

    TStrings& Lines() { return lines_; }
    const TStrings& Lines() const { return lines_; }

    // Replaces the text: CR LF, a lone CR and a lone LF each become one line
    // break, and the text ends at its first NUL.
    void SetText(std::string_view bytes);
    // The text with its line breaks as CR LF; ETextEncodingError for a
    // character that has no byte.
    std::string Text() const;
    // How the lines last set were read.
    const TMemoEncoding& Encoding() const { return encoding_; }
    void ResetEncoding() { encoding_ = {}; }

    // EInvalidOperation when a text of this length does not fit.
    static void CheckFits(std::size_t length) { CheckMemoFits(length); }

    // The font as the form names it; it is drawn with InstalledFamily.
    const QString& FontName() const { return fontName_; }
    void setFontName(const QString& name);
    int FontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int size);

protected:
    void changeEvent(QEvent* event) override;
    // Shift+Enter would put a line separator inside a line; make it a break.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TMemoLines lines_;
    TMemoEncoding encoding_;
    QString fontName_;
};

}  // namespace platform
