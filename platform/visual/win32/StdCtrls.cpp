/*
 * Puts buttons and memos on Windows' BUTTON and EDIT controls, and gives access to a memo's text
 * as bytes, whole or line by line. The control holds the text as UTF-16, while the memo's
 * encoding_ remembers how the bytes last set were read, so that Text and Get can write them back
 * the same way. The two have to change together: SetText replaces both and Clear resets both.
 * TMemoLines works directly on the control where it can, and otherwise takes the whole text out,
 * edits it and sets it again.
 */
#include "StdCtrls.h"

#include "Files.h"
#include "Native.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

using win32::Wide;

namespace {

HWND Window(void* handle)
{
    return static_cast<HWND>(handle);
}

LRESULT Send(void* handle, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return ::SendMessageW(Window(handle), message, wParam, lParam);
}

// The EDIT control's own procedure, under ours.
WNDPROC g_editProcedure = nullptr;

// Tab moves the focus instead of typing a TAB: the memo does not ask the
// message loop's dialog keys for it.
LRESULT CALLBACK MemoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = ::CallWindowProcW(g_editProcedure, window, message, wParam, lParam);
    // The dialog keys ask with WM_GETDLGCODE before they take a key. A multi-line EDIT claims
    // every key, so both claims are withdrawn for Tab, the second only when the key asked about is
    // Tab: Enter and the others still reach the memo.
    if (message == WM_GETDLGCODE && !::GetPropW(window, L"KorvaneWantTabs")) {
        result &= ~DLGC_WANTTAB;
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            result &= ~DLGC_WANTMESSAGE;
    }
    return result;
}

// The control's line, whole.
std::wstring EditLine(void* handle, int index)
{
    // EM_LINELENGTH takes a character position, not a line number, so the line's start is looked
    // up first.
    const LRESULT start = Send(handle, EM_LINEINDEX, static_cast<WPARAM>(index));
    const auto length = static_cast<std::size_t>(Send(handle, EM_LINELENGTH, static_cast<WPARAM>(start)));
    // EM_GETLINE takes the buffer's size in its first WORD.
    std::wstring wide(std::max<std::size_t>(length, 1) + 1, L'\0');
    // The size has to fit a WORD, so a line longer than 65535 characters is read up to there. An
    // empty line still gets a buffer of two characters, which leaves room for this entry.
    wide[0] = static_cast<wchar_t>(std::min<std::size_t>(length, 0xFFFF));
    const auto got = static_cast<std::size_t>(
        Send(handle, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide.data())));
    wide.resize(std::min(got, length));
    return wide;
}

}  // namespace

TButton::TButton(void* parent, const TControlDescription& description, int id, void* font)
    : name_(description.name)
{
    handle_ = ::CreateWindowExW(0, L"BUTTON", Wide(description.caption).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, description.left, description.top,
                                description.width, description.height, Window(parent),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    Send(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

TButton::~TButton()
{
    // Windows destroys child windows along with their parent, so after the form has been closed
    // the button's window is already gone.
    if (::IsWindow(Window(handle_)))
        ::DestroyWindow(Window(handle_));
}

TMemo::TMemo(void* parent, const TControlDescription& description, int id, void* formFont)
    : name_(description.name), lines_(*this)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (!description.wordWrap)
        style |= ES_AUTOHSCROLL;
    if (description.verticalScrollBar)
        style |= WS_VSCROLL;
    if (description.horizontalScrollBar)
        style |= WS_HSCROLL;
    handle_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, description.left, description.top,
                                description.width, description.height, Window(parent),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    font_ = win32::CreateDesignFont(description.fontName, description.fontPixelSize);
    // The form's font is borrowed when the description names none. Only font_ belongs to the memo,
    // and only that is deleted in the destructor.
    HGDIOBJ font = font_ ? font_ : formFont;
    Send(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Tab stops every eight characters, as definition files are laid out;
    // the control counts them in quarters of the dialog base unit.
    HDC context = ::GetDC(Window(handle_));
    // A new device context does not carry the control's font, so it is selected here for
    // measuring, and the former one is put back before the release.
    HGDIOBJ before = ::SelectObject(context, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(context, &metrics);
    ::SelectObject(context, before);
    ::ReleaseDC(Window(handle_), context);
    const int baseUnit = LOWORD(::GetDialogBaseUnits());
    if (metrics.tmAveCharWidth > 0 && baseUnit > 0) {
        // With an average width of 7 pixels and a base unit of 8, the stop is 8 * 7 * 4 / 8 = 28
        // quarters, which is 56 pixels or eight characters.
        int stop = 8 * metrics.tmAveCharWidth * 4 / baseUnit;
        Send(handle_, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    }
    // The control's own limit is 32767 characters; the memo's capacity is
    // checked before any text is set, and CR LF may double a text's length.
    Send(handle_, EM_SETLIMITTEXT, 0);
    if (description.wantTabs)
        ::SetPropW(Window(handle_), L"KorvaneWantTabs", reinterpret_cast<HANDLE>(1));
    // All EDIT controls share the class's procedure, so the one taken from the first memo serves
    // the later ones too. MemoProcedure calls it for every message.
    const auto original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(Window(handle_), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MemoProcedure)));
    if (!g_editProcedure)
        g_editProcedure = original;
}

TMemo::~TMemo()
{
    // The property is removed while the window still exists, and the font is deleted only after
    // the window that draws with it.
    if (::IsWindow(Window(handle_))) {
        ::RemovePropW(Window(handle_), L"KorvaneWantTabs");
        ::DestroyWindow(Window(handle_));
    }
    if (font_)
        ::DeleteObject(static_cast<HFONT>(font_));
}

void TMemo::SetText(std::string_view bytes)
{
    // Cutting at the NUL comes first, so that only the part that is kept counts towards the
    // capacity. The check comes before the control or encoding_ is touched.
    bytes = UpToNul(bytes);
    CheckFits(bytes.size());
    std::wstring text;
    text.reserve(bytes.size() + bytes.size() / 8 + 2);
    TMemoEncoding::Reader reader;
    ForEachLine(bytes, [&](std::string_view line) {
        if (reader.Take(line)) {
            text += Wide(line);  // well-formed: each character as it is
        } else {
            // A line that the reader does not take becomes one character per byte, so byte 0xE9
            // becomes U+00E9. Without the cast to unsigned char, a signed char would turn it into
            // 0xFFE9.
            for (const char c : line)
                text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
        text += L"\r\n";
    });
    // The loop ends each line with a break, so the last one is taken off again when the text had
    // none there: "a\nb" becomes "a", CR LF, "b". The test for empty comes first because back()
    // needs a character.
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        text.resize(text.size() - 2);
    ::SetWindowTextW(Window(handle_), text.c_str());
    encoding_ = reader.Finish(bytes);
}

std::string TMemo::Text() const
{
    const int length = ::GetWindowTextLengthW(Window(handle_));
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(Window(handle_), wide.data(), length + 1);
    // The length asked for beforehand may be larger than the text that is copied, so the count
    // actually copied decides.
    wide.resize(static_cast<std::size_t>(got));
    std::string bytes;
    bytes.reserve(wide.size());
    TMemoEncoding::Writer writer(encoding_);
    // Each line up to its LF; the breaks are written as they stand.
    const std::wstring_view all(wide);
    int number = 1;
    // For "a", CR LF, "b" the first round finds the LF at 2, writes "a" without its CR and adds
    // the break; the second starts at 3, finds no LF and writes "b". A text that ends in a break
    // gets a last round with an empty line. The line number, from 1, serves the error.
    for (std::size_t start = 0; start <= all.size(); ++number) {
        std::size_t end = all.find(L'\n', start);
        const bool last = end == std::wstring_view::npos;
        if (last)
            end = all.size();
        const std::size_t cr = end > start && all[end - 1] == L'\r' ? 1 : 0;
        if (!writer.Append(bytes, all.substr(start, end - start - cr)))
            throw ETextEncodingError(number);
        if (last)
            break;
        bytes += cr ? "\r\n" : "\n";
        start = end + 1;
    }
    return bytes;
}

int TMemoLines::Count() const
{
    // An EDIT reports at least one line, and a final break opens an empty one. That empty line is
    // not counted: an empty memo has 0 lines, and "a" and "b", each with its break, are 2 rather
    // than 3.
    const int lines = static_cast<int>(Send(memo_.Handle(), EM_GETLINECOUNT));
    const LRESULT last = Send(memo_.Handle(), EM_LINEINDEX, static_cast<WPARAM>(lines - 1));
    return lines - (Send(memo_.Handle(), EM_LINELENGTH, static_cast<WPARAM>(last)) == 0 ? 1 : 0);
}

std::string TMemoLines::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Get");
    std::wstring wide = EditLine(memo_.Handle(), index);
    std::size_t cut = std::min(wide.size(), TMemo::kMaxLineLength);
    if (cut < wide.size() && IS_HIGH_SURROGATE(wide[cut - 1]))
        --cut;  // a character is not split
    wide.resize(cut);
    TMemoEncoding::Writer writer(memo_.Encoding());
    std::string line;
    // The writer goes through mixed lines in order, so the earlier ones are written and thrown
    // away to bring it to the line wanted. The cost grows with the index.
    if (memo_.Encoding().HasMixedLines())
        for (int earlier = 0; earlier < index; ++earlier) {
            writer.Append(line, std::wstring_view(EditLine(memo_.Handle(), earlier)));
            line.clear();
        }
    writer.Append(line, std::wstring_view(wide));
    return line;
}

void TMemoLines::Insert(int index, const std::string& line, Object)
{
    const int count = Count();
    if (index < 0 || index > count)
        throw std::out_of_range("TMemoLines::Insert");
    if (!TMemoEncoding::IsAscii(line)) {
        // Read as the text it joins, so that it is written back as given.
        memo_.SetText(WithLineInserted(memo_.Text(), index, line));
        return;
    }
    std::wstring text;
    for (const char c : line)
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    text += L"\r\n";
    LRESULT at;
    // Inserting before an existing line goes at that line's start. At the end, adding "b" to a
    // memo that holds "a" without a break inserts CR LF, "b", CR LF at position 1, so that "b"
    // does not join the "a".
    if (index < count) {
        at = Send(memo_.Handle(), EM_LINEINDEX, static_cast<WPARAM>(index));
    } else {
        at = ::GetWindowTextLengthW(Window(memo_.Handle()));
        const int lines = static_cast<int>(Send(memo_.Handle(), EM_GETLINECOUNT));
        const LRESULT last = Send(memo_.Handle(), EM_LINEINDEX, static_cast<WPARAM>(lines - 1));
        if (Send(memo_.Handle(), EM_LINELENGTH, static_cast<WPARAM>(last)) > 0)
            text.insert(0, L"\r\n");  // the last line had no break of its own
    }
    // An empty selection at this position makes the replacement a pure insertion; FALSE keeps it
    // out of the control's undo.
    Send(memo_.Handle(), EM_SETSEL, static_cast<WPARAM>(at), at);
    Send(memo_.Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TMemoLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Delete");
    if (memo_.Encoding().HasMixedLines()) {
        // The lines after it are written back in their turn.
        memo_.SetText(WithLineDeleted(memo_.Text(), index));
        return;
    }
    const LRESULT start = Send(memo_.Handle(), EM_LINEINDEX, static_cast<WPARAM>(index));
    const int lines = static_cast<int>(Send(memo_.Handle(), EM_GETLINECOUNT));
    const LRESULT end = index + 1 < lines ? Send(memo_.Handle(), EM_LINEINDEX, static_cast<WPARAM>(index + 1))
                                          : start + Send(memo_.Handle(), EM_LINELENGTH, static_cast<WPARAM>(start));
    Send(memo_.Handle(), EM_SETSEL, static_cast<WPARAM>(start), end);
    Send(memo_.Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

void TMemoLines::Clear()
{
    ::SetWindowTextW(Window(memo_.Handle()), L"");
    // With no text left, the way the old lines were read must not affect lines added later.
    memo_.ResetEncoding();
}

void TMemoLines::Assign(const TStrings& source)
{
    // Assigning the lines to themselves changes nothing, so the text is not taken out and set
    // again.
    if (&source != this)
        memo_.SetText(source.Text());
}

}  // namespace platform
