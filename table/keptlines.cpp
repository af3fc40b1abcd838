#include "keptlines.h"

#include "definitionline.h"
#include "layout.h"
#include "order.h"
#include "tableerror.h"
#include "tablelimits.h"

#include <cstring>

namespace korvane {

using namespace layout;

void KeptLines::Add(std::string_view line, std::size_t number, bool cut)
{
    const std::string_view name = NameIn(line);
    if (stopPastLargest_ && layout::ObjectLength(lines_.size() + 1, nameBytes_ + name.size()) > kMaxObjectNibbles)
        throw ETableError(limits::OnLine(number, limits::TableTooLong()));
    // In a line that begins with "=", "EQU #" cannot start before the
    // name's last two characters: its space would have ended the name.
    const bool kept = !line.empty() && line[0] == '=';
    const ValueText value = ValueTextFrom(line, kept && name.size() > 2 ? name.size() - 2 : 0);
    KeptLine k;
    k.number = number;
    k.value = value.value;
    k.flags = static_cast<std::uint8_t>((cut ? kCut : 0) | (ReadsAsWritten(line, name.size(), value) ? 0 : kMisread));
    if (refusal_.empty() && (value.value > kMaxValue || name.size() > kMaxNameLength))
        refusal_ = limits::OnLine(number, value.value > kMaxValue ? limits::ValueTooLarge(value.value)
                                                                  : limits::NameTooLong(name.size()));
    // A name over the limit is refused; its length is kept as far as it fits.
    k.nameLength = static_cast<std::uint16_t>(name.size() > 0xFFFF ? 0xFFFF : name.size());
    k.prefix = BucketKeyOf(name).prefix;
    k.bucket = static_cast<std::uint8_t>(BucketOf(name));
    if (k.flags & kMisread) {
        // Its warning quotes it: kept whole, its length before it.
        k.flags |= kWhole;
        const auto length = static_cast<std::uint32_t>(line.size());
        const std::size_t at = arena_.size();
        arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
        k.lineAt = static_cast<std::uint32_t>(at + sizeof length);
        k.nameAt = static_cast<std::uint32_t>(k.lineAt + (name.data() - line.data()));
        arena_.append(line);
    } else {
        k.nameAt = static_cast<std::uint32_t>(arena_.size());
        arena_.append(name.substr(0, k.nameLength));
    }
    nameBytes_ += name.size();
    lines_.push_back(k);
}

std::string KeptLines::Line(std::size_t i) const
{
    const KeptLine& k = lines_[i];
    if (!(k.flags & kWhole))
        return '=' + std::string(Name(i));
    std::uint32_t length;
    std::memcpy(&length, arena_.data() + k.lineAt - sizeof length, sizeof length);
    return std::string(arena_.data() + k.lineAt, length);
}

}  // namespace korvane
