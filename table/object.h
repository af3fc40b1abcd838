// A table file's object, expanded once, and the reads that every user of a
// table makes through it: the fixed fields, a record and its name, a bucket
// list. Each read is checked against a bound that the caller gives (the
// data, or the object as its size field gives it), so the reader, the
// listing, the lookups, the verifier and the field view share one set of
// rules and differ only in what they do at a bound.
#pragma once

#include "layout.h"
#include "tableerror.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

class TableObject {
public:
    // Expands the object of a file that holds at least the header and fits
    // the working text; ENotATable otherwise.
    explicit TableObject(std::string_view fileBytes);

    // Every nibble of the data after the header.
    std::string_view Digits() const { return digits_; }
    std::size_t Data() const { return digits_.size(); }
    [[noreturn]] void Refuse() const;

    std::uint32_t Field(std::size_t at, int width) const { return layout::FieldValue(digits_, at, width); }
    bool Fits(std::size_t at, std::size_t width, std::size_t bound) const { return at + width <= bound; }

    // The fixed fields, once HasFixedFields.
    bool HasFixedFields() const { return Data() >= layout::kHeaderNibbles; }
    bool HasProlog() const { return digits_.substr(layout::kPrologAt, layout::kProlog.size()) == layout::kProlog; }
    std::size_t Length() const { return Field(layout::kSizeAt, layout::kSizeWidth) + layout::kSizeAt; }  // T
    std::size_t Count() const { return Field(layout::kCountAt, layout::kCountWidth); }                 // n
    std::size_t Index() const { return layout::IndexAt(Count()); }
    std::size_t Base() const { return layout::RecordBaseAt(Count()); }
    // The object as far as both its size field and the data reach.
    std::size_t End() const { return Length() < Data() ? Length() : Data(); }

    // What the reader needs before it reads a record, ENotATable otherwise:
    // the fixed fields and the prolog, an object within the data, and room
    // in it for the lists and the index.
    void RequireReadable() const;

    // A record at `at`, whole within bound.
    bool RecordFits(std::size_t at, std::size_t bound) const
    {
        return at + layout::RecordLength(0) <= bound && at + layout::RecordLength(NameLength(at)) <= bound;
    }
    std::uint32_t Value(std::size_t record) const { return Field(record, layout::kValueWidth); }
    std::size_t NameLength(std::size_t record) const { return Field(record + layout::kValueWidth, layout::kNameLengthWidth); }
    std::size_t RecordEnd(std::size_t record) const { return record + layout::RecordLength(NameLength(record)); }
    // The name of a whole record, its bytes decoded from their fields.
    void NameInto(std::size_t record, std::string& name) const
    {
        // A copy of the view: stores into name could otherwise alias it, and
        // its pointer would be loaded again for every byte.
        const std::string_view digits = digits_;
        name.resize(NameLength(record));
        for (std::size_t k = 0; k < name.size(); ++k)
            name[k] = static_cast<char>(layout::FieldValue(digits, record + layout::RecordLength(k), layout::kByteWidth));
    }
    std::string Name(std::size_t record) const
    {
        std::string name;
        NameInto(record, name);
        return name;
    }
    // The record a record offset at `at` leads to.
    std::size_t RecordAt(std::size_t at) const { return Base() + Field(at, layout::kOffsetWidth); }

    // layout::WalkBucketList over the expanded digits.
    template <class F>
    bool WalkList(std::size_t& p, std::size_t bound, F&& offset) const
    {
        return layout::WalkBucketList(
            p, bound, [&](std::size_t at) { return digits_.substr(at, layout::kOffsetWidth) == layout::kTerminator; },
            offset);
    }

    // Calls record(at) for the record of each value index entry in turn,
    // as the reader reads them; ENotATable at the first that is not whole
    // within the object. Once RequireReadable.
    template <class F>
    void ForEachIndexed(F&& record) const
    {
        const std::size_t n = Count(), index = Index(), base = Base(), length = Length();
        for (std::size_t c = 0; c < n; ++c) {
            const std::size_t at = base + Field(index + layout::kOffsetWidth * c, layout::kOffsetWidth);
            if (!RecordFits(at, length))
                Refuse();
            record(at);
        }
    }

private:
    std::unique_ptr<char[]> text_;
    std::string_view digits_;
};

}  // namespace korvane
