#include "lookup.h"

#include "layout.h"
#include "composer.h"
#include "reader.h"

namespace korvane {

using namespace layout;

TableLookup::TableLookup(std::string_view fileBytes, std::string path) : path_(std::move(path))
{
    if (fileBytes.size() > layout::kMaxTableFileSize || fileBytes.size() < kFileHeader.size() + kHeaderNibbles / 2)
        throw NotATable(path_);
    text_ = std::make_unique<char[]>(kWorkingTextSize);
    object_ = ExpandObject(fileBytes, text_.get());
    if (object_.substr(kPrologAt, kProlog.size()) != kProlog)
        throw NotATable(path_);
    length_ = FieldValue(object_, kSizeAt, kSizeWidth) + kSizeAt;
    n_ = FieldValue(object_, kCountAt, kCountWidth);
    if (length_ > object_.size() || RecordBaseAt(n_) >= length_)
        throw NotATable(path_);
}

std::uint32_t TableLookup::Field(std::size_t at, int width) const
{
    if (at + static_cast<std::size_t>(width) > length_)
        throw NotATable(path_);
    return FieldValue(object_, at, width);
}

std::size_t TableLookup::RecordAt(std::size_t offsetAt) const
{
    return RecordBaseAt(n_) + Field(offsetAt, kOffsetWidth);
}

TableEntry TableLookup::EntryAt(std::size_t record)
{
    ++recordsRead_;
    TableEntry entry{std::string(Field(record + kValueWidth, kNameLengthWidth), '\0'), Field(record, kValueWidth)};
    Field(record, static_cast<int>(RecordLength(entry.name.size())));
    for (std::size_t k = 0; k < entry.name.size(); ++k)
        entry.name[k] = static_cast<char>(FieldValue(object_, record + kRecordNameAt + kByteWidth * k, kByteWidth));
    return entry;
}

std::vector<TableEntry> TableLookup::ByName(std::string_view name)
{
    const int bucket = BucketOf(name);
    std::vector<TableEntry> found;
    for (std::size_t p = SlotAt(bucket) + Field(SlotAt(bucket), kSlotWidth);; p += kOffsetWidth) {
        if (Field(p, kOffsetWidth) == 0)  // the terminator
            return found;
        TableEntry entry = EntryAt(RecordAt(p));
        if (entry.name == name)
            found.push_back(std::move(entry));
    }
}

std::vector<TableEntry> TableLookup::ByValue(std::uint32_t value)
{
    const std::size_t index = IndexAt(n_);
    auto valueOf = [&](std::size_t c) {
        ++recordsRead_;
        return Field(RecordAt(index + kOffsetWidth * c), kValueWidth);
    };
    // The first place whose value is not below the one sought.
    std::size_t lo = 0, hi = n_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (CompareByValue(ValueKeyOf(valueOf(mid), 0), ValueKeyOf(value, 0)) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<TableEntry> found;
    for (std::size_t c = lo; c < n_; ++c) {
        TableEntry entry = EntryAt(RecordAt(index + kOffsetWidth * c));
        if (entry.value != value)
            break;
        found.push_back(std::move(entry));
    }
    return found;
}

}  // namespace korvane
