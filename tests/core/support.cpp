/*
 * Gives tests a temporary folder that lasts as long as its object, whole-file binary reads and
 * writes, and conversions between definition lines, string lists and table bytes. TableFrom goes
 * from Lines through ComposeTable to a file's bytes, which ObjectNibbles turns into digits a test
 * can index by nibble. ReadFile and WriteFile report no error: an unreadable file reads as empty.
 */
#include "support.h"

#include "composer.h"
#include "lists.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

ScratchFolder::ScratchFolder()
{
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() / ("korvane-test-" + std::to_string(seed()));
    std::filesystem::create_directories(root_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // A folder without owner rights could not be listed or emptied, so they are added back first;
    // the error codes keep the destructor from throwing.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so sorting makes the names comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ObjectNibbles(std::string_view fileBytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string nibbles;
    // Skips the 8-byte header; substr throws std::out_of_range on fewer bytes.
    for (const char c : fileBytes.substr(8)) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0x2C becomes "C2".
        nibbles += kHex[byte & 0xF];
        nibbles += kHex[byte >> 4];
    }
    return nibbles;
}

platform::TStringList Lines(std::initializer_list<std::string_view> lines)
{
    platform::TStringList list;
    for (const auto line : lines)
        list.Append(std::string(line));
    return list;
}

std::vector<std::string> ToVector(const platform::TStrings& lines)
{
    std::vector<std::string> result;
    for (int i = 0; i < lines.Count(); ++i)
        result.push_back(lines.Get(i));
    return result;
}

std::string TableFrom(std::initializer_list<std::string_view> lines)
{
    return korvane::ComposeTable(Lines(lines)).bytes;
}

}  // namespace testing_support
