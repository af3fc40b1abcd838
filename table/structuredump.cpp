#include "structuredump.h"

#include "rplkorvane.h"

#include <memory>
#include <utility>

namespace korvane {

platform::TStringList ListStructure(std::string_view fileBytes, const std::string& path)
{
    const auto size = static_cast<std::int64_t>(fileBytes.size());
    const auto header = static_cast<std::int64_t>(kFileHeader.size());
    if (size > kMaxDumpFileSize || size < header)
        throw NotATable(path);

    auto digits = std::make_unique<char[]>(kWorkingTextSize);
    const std::string_view text = ExpandObject(fileBytes, digits.get());
    const std::size_t count = text.size();
    // Every read is checked against the data before it is made.
    auto take = [&](std::size_t p, std::size_t w) {
        if (p + w > count)
            throw NotATable(path);
        return text.substr(p, w);
    };

    platform::TStringList listing;
    listing.Append(std::string(take(0, 16)));

    take(16, 256);
    for (int i = 0; i < 8; ++i) {
        std::string line;
        for (int j = 0; j < 8; ++j) {
            line += text.substr(16 + 4 * static_cast<std::size_t>(8 * i + j), 4);
            line += ' ';
        }
        listing.Append(std::move(line));
    }

    std::size_t p = 272;
    for (int i = 0; i < 8; ++i) {
        std::string line;
        for (int j = 0; j < 8; ++j) {
            for (std::string_view group; (group = take(p, 5)) != "00000"; p += 5) {
                line += group;
                line += ' ';
            }
            line += "00000 ";
            p += 5;
        }
        listing.Append(std::move(line));
    }

    const std::uint32_t n = FieldValue(text, 11, 5);
    take(p, 5 * static_cast<std::size_t>(n));
    std::string line;
    for (std::uint32_t c = 1; c <= n; ++c, p += 5) {
        line += text.substr(p, 5);
        line += ' ';
        if (c % 8 == 0)
            listing.Append(std::exchange(line, std::string()));
    }
    listing.Append(std::move(line));

    // Records run to the object's end as its size field gives it, or to the
    // end of the data, and only whole records are listed.
    const std::size_t length = static_cast<std::size_t>(FieldValue(text, 5, 5)) + 5;
    const std::size_t end = length < count ? length : count;
    for (p += 1; p + 7 <= end;) {
        const std::size_t nameLength = FieldValue(text, p + 5, 2);
        if (p + 7 + 2 * nameLength > end)
            break;
        // The text holds only upper-case digits, least significant first, so
        // the value's five hexadecimal digits are its own five, reversed.
        std::string record(6 + nameLength, ' ');
        for (std::size_t k = 0; k < 5; ++k)
            record[k] = text[p + 4 - k];
        for (std::size_t k = 0; k < nameLength; ++k)
            record[6 + k] = static_cast<char>(FieldValue(text, p + 7 + 2 * k, 2));
        listing.Append(std::move(record));
        p += 7 + 2 * nameLength;
    }

    return listing;
}

platform::TStringList ReadStructure(const std::string& path)
{
    return ListStructure(ReadTableFile(path, kMaxDumpFileSize), path);
}

}  // namespace korvane
