// The kept lines of a text as the writer reads them: each line's name,
// value and bucket found once, its name kept in one arena with the others,
// and the whole line kept only where a warning will quote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// One kept line, as small as the writer's entry (a fresh page costs more
// than finding a name again: docs/performance.md).
struct KeptLine {
    std::uint64_t prefix = 0;  // of the bucket key
    std::uint32_t value = 0;
    std::uint32_t number = 0;  // the line in the text, from 1, or kNumberAside (KeptLines::Number)
    std::uint32_t nameAt = 0;  // in the arena
    std::uint16_t nameLength = 0;
    std::uint8_t bucket = 0;
    std::uint8_t flags = 0;
};
static_assert(sizeof(KeptLine) == 24);

class KeptLines {
public:
    static constexpr std::uint8_t kCut = 1;      // cut to the longest line kept
    static constexpr std::uint8_t kMisread = 2;  // does not read as written
    static constexpr std::uint8_t kWhole = 4;    // the whole line is kept
    // The number of a line past 32 bits, which Number finds aside.
    static constexpr std::uint32_t kNumberAside = 0xFFFFFFFF;

    // With stopPastLargest, Add raises ETableError at the first line that
    // takes the table past the largest object the format holds.
    explicit KeptLines(bool stopPastLargest = false) : stopPastLargest_(stopPastLargest) {}

    void Add(std::string_view line, std::size_t number, bool cut = false);
    void Reserve(std::size_t count) { lines_.reserve(count); }

    std::size_t Count() const { return lines_.size(); }
    const KeptLine& operator[](std::size_t i) const { return lines_[i]; }
    const KeptLine* Data() const { return lines_.data(); }
    std::size_t Number(std::size_t i) const
    {
        return lines_[i].number != kNumberAside ? lines_[i].number : NumberAside(i);
    }
    std::string_view Name(std::size_t i) const
    {
        return std::string_view(arena_.Data() + lines_[i].nameAt, lines_[i].nameLength);
    }
    // The whole line where kWhole, else "=" and the name (all that a
    // warning of a line that reads as written quotes).
    std::string Line(std::size_t i) const;
    std::size_t NameBytes() const { return nameBytes_; }
    // The refusal of the first line whose value or name the format cannot
    // hold, empty when none.
    const std::string& Refusal() const { return refusal_; }

private:
    // Bytes kept one after another: an append is a test, a copy and a
    // sum, with none of std::string's (convert of the largest list: 3.33M
    // instructions appending to a std::string, 3.25M so; callgrind).
    class Arena {
    public:
        const char* Data() const { return bytes_.get(); }
        std::size_t Size() const { return size_; }
        void Reserve(std::size_t capacity);
        void Append(const char* from, std::size_t n)
        {
            if (capacity_ - size_ < n)
                Reserve(2 * size_ > size_ + n ? 2 * size_ : size_ + n + 256);
            if (n > 0)
                std::memcpy(bytes_.get() + size_, from, n);
            size_ += n;
        }

    private:
        std::unique_ptr<char[]> bytes_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    std::size_t NumberAside(std::size_t i) const;

    std::vector<KeptLine> lines_;
    // In 32 bits each line takes 7 pages less of the largest list's 27
    // (perf, minor faults); a longer text's numbers stand here, by line.
    std::vector<std::pair<std::size_t, std::size_t>> numbersAside_;
    Arena arena_;
    std::size_t nameBytes_ = 0;
    std::string refusal_;
    bool stopPastLargest_;
};

}  // namespace korvane
