/*
 * Turns a memo's lines from stored bytes to characters and back, and edits single lines of a text.
 * A Reader first counts how each line is read; its Finish makes of that a TMemoEncoding, which a
 * Writer consults line by line to give the bytes back. The Writer keeps its own tally of repeated
 * lines, so one Writer must take one text's lines in order from the first. Inserting and deleting
 * split the text into views, change the list and join a new string.
 */
#include "MemoText.h"

#include "Translate.h"
#include "controlbytes.h"

#include <algorithm>
#include <string>

namespace platform {

void CheckMemoFits(std::size_t length)
{
    if (length > kMemoCapacity)
        throw EInvalidOperation(Tr("Le texte dépasse la capacité du mémo"));
}

ETextEncodingError::ETextEncodingError(int line)
    : Exception(TrFormat("Ligne %s : caractère non représentable dans le fichier", {std::to_string(line)}))
{
}

namespace {

// Of well-formed UTF-8: no lead byte of a character above U+00FF.
bool Latin1Holds(std::string_view utf8)
{
    // Lead bytes C2 and C3 cover U+0080 to U+00FF and continuation bytes stop at BF, so C4, which
    // starts U+0100, is the first byte that tells.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0xC4)
            return false;
    return true;
}

std::string Latin1ToUtf8(std::string_view line)
{
    std::string utf8;
    utf8.reserve(line.size() * 2);
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // E9 gives C3 A9: its top two bits go in the first byte, its low six in the second.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

void AppendUtf8(std::string& bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string JoinLines(const std::vector<std::string_view>& lines, bool finalBreak)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    // An emptied list gets no break, so deleting the only line leaves an empty text.
    if (finalBreak && !lines.empty())
        text += "\r\n";
    return text;
}

// The views point into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

bool EndsWithBreak(std::string_view text)
{
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

bool TMemoEncoding::IsAscii(std::string_view line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool TMemoEncoding::ShowsAsUtf8(std::string_view line)
{
    if (IsAscii(line) || !korvane::IsUtf8(line))
        return false;
    // Qt's document ends a block at U+2029, U+FDD0 and U+FDD1, and draws
    // U+2028 as a break.
    for (const std::string_view stop : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
        if (line.find(stop) != std::string_view::npos)
            return false;
    return true;
}

bool TMemoEncoding::Reader::Take(std::string_view line)
{
    if (IsAscii(line))
        return false;
    // ASCII lines are in neither count, so they cannot make a text mixed.
    const bool utf8 = ShowsAsUtf8(line);
    ++(utf8 ? utf8_ : latin1_);
    return utf8;
}

TMemoEncoding TMemoEncoding::Reader::Finish(std::string_view text) const
{
    TMemoEncoding encoding;
    encoding.utf8Text_ = utf8_ > 0 && latin1_ == 0;
    if (utf8_ == 0 || latin1_ == 0)
        return encoding;  // every line is written back as the rule writes it
    auto& mixed = encoding.mixed_;
    // All keys come before any reading, since a Latin-1 line can precede the UTF-8 line that shows
    // the same. A line with a character above U+00FF needs no key: Append writes it as UTF-8
    // anyway.
    ForEachLine(text, [&](std::string_view line) {
        if (ShowsAsUtf8(line) && Latin1Holds(line))
            mixed.try_emplace(std::string(line));
    });
    if (mixed.empty())
        return encoding;
    ForEachLine(text, [&](std::string_view line) {
        if (TMemoEncoding::IsAscii(line))
            return;
        const bool utf8 = ShowsAsUtf8(line);
        // Both readings meet under the UTF-8 key: a line C3 A9 and then a line E9 both show as é,
        // and leave true, false under C3 A9.
        const auto found = utf8 ? mixed.find(std::string(line)) : mixed.find(Latin1ToUtf8(line));
        if (found != mixed.end())
            found->second.push_back(utf8);
    });
    return encoding;
}

template <class Char>
bool TMemoEncoding::Writer::Append(std::string& bytes, std::basic_string_view<Char> line)
{
    char32_t widest = 0;
    for (const Char c : line)
        widest = std::max(widest, static_cast<char32_t>(c));
    if (widest < 0x80) {
        for (const Char c : line)
            bytes += static_cast<char>(c);
        return true;
    }
    // Surrogates are above 0xFF too, so a line holding one goes the UTF-8 way.
    bool utf8 = widest > 0xFF || encoding_.utf8Text_;
    if (widest <= 0xFF && !encoding_.mixed_.empty()) {
        std::string shown;
        for (const Char c : line)
            AppendUtf8(shown, static_cast<char32_t>(c));
        const auto found = encoding_.mixed_.find(shown);
        if (found != encoding_.mixed_.end()) {
            // Starts at zero and moves on at each repeat, so the second é line takes the second
            // reading. Once the readings run out, added copies follow the rule above.
            std::size_t& taken = taken_[shown];
            if (taken < found->second.size())
                utf8 = found->second[taken++];
        }
    }
    if (!utf8) {
        for (const Char c : line)
            bytes += static_cast<char>(c);
        return true;
    }
    bool whole = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char32_t c = static_cast<char32_t>(line[i]);
        // Zero is no low surrogate, so a high one in last place becomes '?'.
        const char32_t next = i + 1 < line.size() ? static_cast<char32_t>(line[i + 1]) : 0;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            // In hex, D83D DE00 gives 10000 + F400 + 200 = 1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            bytes += '?';
            whole = false;
            continue;
        }
        AppendUtf8(bytes, c);
    }
    return whole;
}

// Append's body is visible only here, so other sources can link just these two character types.
template bool TMemoEncoding::Writer::Append<char16_t>(std::string&, std::u16string_view);
template bool TMemoEncoding::Writer::Append<wchar_t>(std::string&, std::wstring_view);

std::string WithLineInserted(std::string_view text, int index, std::string_view line)
{
    std::vector<std::string_view> lines = SplitLines(text);
    // Into a, CR LF, b: a line put at 2 ends with a break of its own, while one put at 0 leaves b
    // without any.
    const bool atEnd = static_cast<std::size_t>(index) >= lines.size();
    lines.insert(lines.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(lines.size())), line);
    return JoinLines(lines, atEnd || EndsWithBreak(text));
}

std::string WithLineDeleted(std::string_view text, int index)
{
    std::vector<std::string_view> lines = SplitLines(text);
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        return std::string(text);
    // The last line leaves the break before it.
    const bool finalBreak = EndsWithBreak(text) || (static_cast<std::size_t>(index) + 1 == lines.size() && index > 0);
    // Deleting b from a, CR LF, b thus leaves a, CR LF.
    lines.erase(lines.begin() + index);
    return JoinLines(lines, finalBreak);
}

}  // namespace platform
