// Buttons and memos of the class library, on Windows' BUTTON and EDIT controls.
#pragma once

#include "Classes.h"
#include "FormDescription.h"
#include "MemoText.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class TButton {
public:
    TButton(void* parent, const TControlDescription& description, int id, void* font);
    ~TButton();
    TButton(const TButton&) = delete;
    TButton& operator=(const TButton&) = delete;

    const std::string& Name() const { return name_; }
    void* Handle() const { return handle_; }
    std::function<void()> OnClick;

private:
    std::string name_;
    void* handle_;
};

// Text maps to memo characters line by line as TMemoEncoding says.
class TMemo {
public:
    static constexpr std::size_t kCapacity = kMemoCapacity;
    static constexpr std::size_t kMaxLineLength = kMemoMaxLineLength;

    TMemo(void* parent, const TControlDescription& description, int id, void* formFont);
    ~TMemo();
    TMemo(const TMemo&) = delete;
    TMemo& operator=(const TMemo&) = delete;

    const std::string& Name() const { return name_; }
    void* Handle() const { return handle_; }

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

    static void CheckFits(std::size_t length) { CheckMemoFits(length); }

private:
    std::string name_;
    void* handle_;
    void* font_ = nullptr;  // its own, when the description names one
    TMemoLines lines_;
    TMemoEncoding encoding_;
};

}  // namespace platform
