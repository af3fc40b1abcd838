/*
 * Walks a table object's digits from the prolog to its end, handing each stretch to a sink with a
 * name and a decoded meaning, and sums a table up in four figures. ListFields lists first and
 * refuses afterwards, so a damaged table still shows the fields before the damage; ReadFigures
 * refuses first and gives no figures then. Both go through RefuseAsTheReaderDoes and so refuse the
 * same bytes. FieldLine and FiguresText turn the results into text, and FiguresOf fills the same
 * figures from a table just composed, without walking it.
 */
#include "fields.h"

#include "composer.h"
#include "controlbytes.h"
#include "layout.h"
#include "object.h"
#include "tablebytes.h"

#include "Translate.h"


namespace korvane {

using namespace layout;

namespace {

std::string Number(std::size_t value) { return std::to_string(value); }

// A field's name, its template translated already: its %s the number.
std::string Numbered(const char* name, std::size_t number)
{
    std::string text(name);
    const std::size_t at = text.find("%s");
    // "case %s" with 13 gives "case 13". A template without %s is returned as it stands, since
    // replace at npos would throw.
    return at == std::string::npos ? text : text.replace(at, 2, Number(number));
}

// The reader's refusal, if any, of bytes whose fields have been listed.
void RefuseAsTheReaderDoes(const TableObject& object)
{
    object.RequireReadable();
    // The callback does nothing: the walk is made only for what it may raise on the way.
    object.ForEachIndexed([](std::size_t) {});
}

// The entries of each bucket list, its terminators followed, within the lists' area.
std::string BucketCounts(const TableObject& object)
{
    std::string counts;
    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets; ++b) {
        std::size_t count = 0;
        // The loop never moves p itself: it relies on WalkList to leave p at the start of the next
        // bucket's list.
        object.WalkList(p, object.Index(), [&](std::size_t) { ++count; });
        counts += ' ' + Number(count);
    }
    return counts;
}

}  // namespace

namespace {

// How a field's digits read.
enum class Reading { Number, Address, Digit, Name, None };

std::string Meaning(std::string_view digits, Reading reading)
{
    const auto width = static_cast<int>(digits.size());
    switch (reading) {
    case Reading::Number: return Number(FieldValue(digits, 0, width));
    case Reading::Address: return HexValue(FieldValue(digits, 0, width));
    case Reading::Digit: return std::string(digits);
    case Reading::Name: {
        std::string name(digits.size() / kByteWidth, '\0');
        // Each byte is read from its own digits, least significant first: "14" gives 0x41, an "A".
        for (std::size_t k = 0; k < name.size(); ++k)
            name[k] = static_cast<char>(FieldValue(digits, kByteWidth * k, kByteWidth));
        return name;
    }
    case Reading::None: break;
    }
    return {};
}

}  // namespace

void ListFields(const TableBytes& table, const FieldSink& sink)
{
    const TableObject& object = table.Object();
    const std::string_view o = object.Digits();

    // Fields are handed on while they lie within the data and, once the
    // size field is read, within the object.
    std::size_t limit = o.size();
    // Captures limit by reference, so the tighter limit set after the count field holds for every
    // later call. False means the field does not fit and the sink was not called.
    auto put = [&](std::size_t at, std::size_t width, const std::string& field, Reading reading) {
        if (!object.Fits(at, width, limit))
            return false;
        const std::string_view digits = o.substr(at, width);
        sink(TableField{at, digits, field, Meaning(digits, reading)});
        return true;
    };
    // Each field's name in the user's language, looked up once for all the
    // fields it names.
    using platform::Tr;
    const char* const slot = Tr("case %s");
    const char* const bucketEnd = Tr("fin du seau %s");
    const char* const bucketOffset = Tr("décalage du seau %s");
    const char* const index = Tr("index %s");
    const char* const recordValue = Tr("valeur de l'enregistrement %s");
    const char* const recordNameLength = Tr("longueur du nom de l'enregistrement %s");
    const char* const recordName = Tr("nom de l'enregistrement %s");
    auto list = [&] {
        if (!put(kPrologAt, kProlog.size(), Tr("prologue"), Reading::Address) ||
            !put(kSizeAt, kSizeWidth, Tr("taille"), Reading::Number) ||
            !put(kMarkerAt, 1, Tr("marqueur"), Reading::Digit) ||
            !put(kCountAt, kCountWidth, Tr("nombre"), Reading::Number))
            return;
        // Only now are the size and count digits known to be there, so End and Count can be read
        // from them.
        limit = object.End();
        const std::size_t n = object.Count();

        for (int b = 0; b < kBuckets; ++b)
            if (!put(SlotAt(b), kSlotWidth, Numbered(slot, b), Reading::Number))
                return;
        // The lists' area holds n + 64 groups; the lists are told apart by
        // their terminators, as the calculator walks them.
        int b = 0;
        for (std::size_t p = kBucketListsAt; p < IndexAt(n); p += kOffsetWidth) {
            // The bound is tested before the digits are compared: a group cut short by the limit
            // is no terminator, and put then ends the listing.
            const bool end = p + kOffsetWidth <= limit && o.substr(p, kOffsetWidth) == kTerminator;
            const std::string field = b >= kBuckets ? Tr("après les listes des seaux")
                                      : end         ? Numbered(bucketEnd, b)
                                                    : Numbered(bucketOffset, b);
            if (!put(p, kOffsetWidth, field, Reading::Number))
                return;
            // Adds one at a terminator and nothing otherwise. An offset followed by two
            // terminators is listed as offset of bucket 0, end of bucket 0, end of bucket 1: an
            // empty bucket shows only its end.
            b += end;
        }
        for (std::size_t c = 0; c < n; ++c)
            if (!put(IndexAt(n) + kOffsetWidth * c, kOffsetWidth, Numbered(index, c), Reading::Number))
                return;
        if (!put(RecordBaseAt(n), 1, Tr("base des enregistrements"), Reading::Digit))
            return;
        std::size_t at = RecordBaseAt(n) + kFirstRecordOffset;
        // RecordFits is asked before the name's length is read, and covers the puts below, whose
        // results are not looked at. An empty name gets no field.
        for (std::size_t r = 0; object.RecordFits(at, limit); ++r) {
            const std::size_t length = object.NameLength(at);
            put(at, kValueWidth, Numbered(recordValue, r), Reading::Address);
            put(at + kValueWidth, kNameLengthWidth, Numbered(recordNameLength, r), Reading::Number);
            if (length > 0)
                put(at + kRecordNameAt, kByteWidth * length, Numbered(recordName, r), Reading::Name);
            at = object.RecordEnd(at);
        }
        // What is left before the limit goes out as one field with no meaning, so the listing
        // reaches the object's end without a gap.
        if (at < limit)
            put(at, limit - at, Tr("après les enregistrements"), Reading::None);
    };
    // The listing is a lambda so that its early returns leave only the listing, and the refusal
    // below is still raised.
    list();
    RefuseAsTheReaderDoes(object);
}

std::string FieldLine(const TableField& field, bool escapeControls)
{
    std::string line = Number(field.offset) + '\t' + std::string(field.digits) + '\t' + field.field + '\t';
    // The loop runs over ShownName's result when controls are escaped, so it replaces just the
    // TABs and breaks still in it. An empty meaning leaves the line ending in its third TAB.
    for (const char c : escapeControls ? ShownName(field.meaning) : field.meaning) {
        if (c == '\t' || c == '\n' || c == '\r')
            line += c == '\t' ? "\\x09" : c == '\n' ? "\\x0A" : "\\x0D";
        else
            line += c;
    }
    return line + '\n';
}

TableFigures ReadFigures(const TableBytes& table)
{
    const TableObject& object = table.Object();
    // Must come before the figures are read, as BucketCounts follows the lists without checking
    // them first.
    RefuseAsTheReaderDoes(object);
    TableFigures figures;
    figures.entries = object.Count();
    figures.nibbles = object.Length();
    figures.bytes = table.Bytes().size();
    figures.buckets = BucketCounts(object);
    return figures;
}

TableFigures FiguresOf(const ComposedTable& table)
{
    // Filled by position, in the order TableFigures declares its members.
    return {static_cast<std::size_t>(table.entries), static_cast<std::size_t>(table.length), table.bytes.size(),
            table.moyenne};
}

std::string FiguresText(const TableFigures& figures)
{
    // No space stands before %4$s because the bucket counts bring their own, one before each
    // count.
    return platform::TrFormat("entrées : %1$s\nquartets : %2$s\noctets : %3$s\nseaux :%4$s\n",
                              {Number(figures.entries), Number(figures.nibbles), Number(figures.bytes),
                               figures.buckets});
}

}  // namespace korvane
