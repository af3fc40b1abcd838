#include "verify.h"

#include "Translate.h"

#include "controlbytes.h"
#include "layout.h"
#include "order.h"
#include "packednibbles.h"
#include "tablebytes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <functional>
#include <string_view>
#include <vector>

namespace korvane {

using namespace layout;
using platform::Tr;
using platform::TrFormat;

namespace {

std::string Number(std::size_t value) { return std::to_string(value); }

enum Kind {
    kHeader, kFileSize, kFixedFields, kProlog_, kMarker_, kSizeField, kCount, kRecordBase_, kRecords,
    kSlot, kTerminatorKind, kBucketEnd, kOffset, kHash, kBucketOrder, kValueOrder, kBucketOnce, kIndexOnce,
    kEmptyName, kNameAgain, kKinds
};

class Verifier {
public:
    explicit Verifier(std::string_view bytes) : bytes_(bytes) {}

    // In the order of the object, as one would read them in a dump. There
    // is at most one finding of each kind, so they are sorted before they
    // are handed on.
    void Run(const FindingSink& sink)
    {
        Verify();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) { return a.where < b.where; });
        for (Finding& f : findings_)
            sink(std::move(f));
    }

private:
    void Report(Kind kind, std::size_t where, std::string message)
    {
        if (seen_[kind])
            return;
        seen_[kind] = true;
        findings_.push_back({where, std::move(message), FindingKind::Damaged});
    }

    void Verify();
    void VerifyObject(const PackedNibbles& object);

    std::string_view bytes_;
    std::array<bool, kKinds> seen_{};
    std::vector<Finding> findings_;
};

void Verifier::Verify()
{
    const std::size_t size = bytes_.size();
    const std::size_t header = kFileHeader.size();
    if (size < header) {
        Report(kHeader, 0, TrFormat("le fichier n'a que %s octets, moins que son en-tête", {Number(size)}));
        return;
    }
    const unsigned char letter = static_cast<unsigned char>(bytes_[header - 1]);
    if (bytes_.substr(0, kFileMagic.size()) != kFileMagic || letter < 'A' || letter > 'Z')
        Report(kHeader, 0, Tr("l'en-tête n'est pas HPHP48- suivi d'une lettre majuscule"));
    if (size > layout::kMaxTableFileSize) {
        Report(kFileSize, 0, TrFormat("le fichier dépasse les %s octets de la plus grande table",
                                      {Number(layout::kMaxTableFileSize)}));
        return;
    }
    // Read where the nibbles stand, not expanded, each name decoded once
    // (check of the largest table: 7.6M to 2.0M instructions, callgrind).
    VerifyObject(PackedNibbles(bytes_.substr(header)));
}

// The digits of a field as the object spells them, for a message.
std::string DigitsAt(const PackedNibbles& object, std::size_t at, int width)
{
    return NibbleField(static_cast<std::uint32_t>(object.Field(at, width)), width);
}

// A record's place among the records fits in 16 bits, with 0 for none.
static_assert(kMaxObjectNibbles / RecordLength(0) < 0xFFFF);

void Verifier::VerifyObject(const PackedNibbles& object)
{
    const std::size_t size = bytes_.size();
    if (object.Size() < kHeaderNibbles) {
        Report(kFixedFields, 0,
               TrFormat("l'objet n'a que %s quartets, moins que ses champs fixes", {Number(object.Size())}));
        return;
    }
    if (object.Field(kPrologAt, kProlog.size()) != kPrologValue)
        Report(kProlog_, kPrologAt, TrFormat("le prologue est %1$s au lieu de %2$s",
                                             {DigitsAt(object, kPrologAt, static_cast<int>(kProlog.size())), kProlog}));
    if (object.Field(kMarkerAt, 1) != static_cast<unsigned>(HexDigitValue(kMarker)))
        Report(kMarker_, kMarkerAt, TrFormat("le marqueur est %1$s au lieu de %2$s",
                                             {DigitsAt(object, kMarkerAt, 1), std::string(1, kMarker)}));

    const std::size_t t = object.Field(kSizeAt, kSizeWidth) + kSizeAt;
    if (t > layout::kMaxObjectNibbles)
        Report(kSizeField, kSizeAt, TrFormat("le champ de taille donne %1$s quartets, plus que %2$s",
                                             {Number(t), Number(layout::kMaxObjectNibbles)}));
    else if (FileLength(t) != size)
        Report(kSizeField, kSizeAt,
               TrFormat("le champ de taille donne %1$s quartets, soit un fichier de %2$s octets ; celui-ci en a %3$s",
                        {Number(t), Number(FileLength(t)), Number(size)}));
    // Nothing is read past the object as its size gives it, nor past the data.
    const std::size_t end = std::min(t, object.Size());

    const std::size_t n = object.Field(kCountAt, kCountWidth);
    const std::size_t index = IndexAt(n);
    const std::size_t base = RecordBaseAt(n);
    if (base >= end) {
        Report(kCount, kCountAt, TrFormat("%1$s entrées demandent plus de %2$s quartets ; l'objet en a %3$s",
                                          {Number(n), Number(base), Number(end)}));
        return;
    }
    if (object.Field(base, 1) != static_cast<unsigned>(HexDigitValue(kRecordBase)))
        Report(kRecordBase_, base, TrFormat("la base des enregistrements est %1$s au lieu de %2$s",
                                            {DigitsAt(object, base, 1), std::string(1, kRecordBase)}));

    // The records, one after another from the base: where each starts, and
    // 1 + its place among them, kept by its offset from the base over the
    // shortest record's length, since no two records start within that
    // (check of the largest table: a place per nibble took 177 minor
    // faults and 1.96M instructions, 138 and 1.86M so; callgrind).
    std::vector<std::uint32_t> starts;
    std::vector<std::uint16_t> placeNear((end - base) / RecordLength(0) + 1, 0);
    std::size_t nameBytes = 0;
    std::size_t at = base + kFirstRecordOffset;
    while (at < end) {
        const std::size_t nameLength = object.Field(at + kValueWidth, kNameLengthWidth);
        if (at + RecordLength(0) > end || at + RecordLength(nameLength) > end) {
            Report(kRecords, at,
                   TrFormat("l'enregistrement qui commence ici dépasse la fin de l'objet (%s)", {Number(end)}));
            break;
        }
        starts.push_back(static_cast<std::uint32_t>(at));
        placeNear[(at - base) / RecordLength(0)] = static_cast<std::uint16_t>(starts.size());
        nameBytes += nameLength;
        at += RecordLength(nameLength);
    }
    const std::size_t records = starts.size();
    if (at == end && end < t)
        Report(kRecords, end, TrFormat("les données finissent avant la fin de l'objet, à %s quartets", {Number(t)}));

    // Every name decoded once, into one buffer, with room for what
    // CopyName writes past the last.
    const std::unique_ptr<char[]> nameText(new char[nameBytes + 16]);  // left unset: every byte read is written first
    std::vector<std::string_view> names(records);
    char* next = nameText.get();
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t length = object.Field(starts[r] + kValueWidth, kNameLengthWidth);
        names[r] = std::string_view(next, length);
        next = object.CopyName(starts[r] + kRecordNameAt, length, next);
    }

    // What a text would be told of its lines, the table is told of its
    // records. Names by their hash, in a table at most half full, each
    // slot 1 + the place of the first record of its name.
    std::size_t slots = 1;
    while (slots < 2 * records)
        slots *= 2;
    std::vector<std::uint16_t> firstOf(slots, 0);
    const std::hash<std::string_view> hash;
    for (std::size_t r = 0; r < records; ++r) {
        const std::string_view name = names[r];
        if (name.empty()) {
            Report(kEmptyName, starts[r], Tr("le nom de l'enregistrement qui commence ici est vide"));
            continue;
        }
        std::size_t s = hash(name) & (slots - 1);
        while (firstOf[s] && names[firstOf[s] - 1] != name)
            s = (s + 1) & (slots - 1);
        if (firstOf[s])
            Report(kNameAgain, starts[r], TrFormat("le nom %1$s est déjà celui de l'enregistrement du quartet %2$s",
                                                   {ShownName(name), Number(starts[firstOf[s] - 1])}));
        else
            firstOf[s] = static_cast<std::uint16_t>(r + 1);
    }
    if (records != n && !seen_[kRecords])
        Report(kCount, kCountAt, TrFormat("n vaut %1$s mais la zone des enregistrements en tient %2$s",
                                          {Number(n), Number(records)}));

    // 1 + the place of the record a record offset at field leads to, 0 for none.
    auto placeOf = [&](std::size_t field) -> std::size_t {
        const std::size_t offset = object.Field(field, kOffsetWidth);
        if (offset == 0 || base + offset >= end)
            return 0;
        const std::size_t place = placeNear[offset / RecordLength(0)];
        return place && starts[place - 1] == base + offset ? place : 0;
    };

    // The bucket lists, followed by their terminators rather than their slots.
    std::vector<std::uint8_t> inBuckets(records, 0), inIndex(records, 0);
    bool walked = true;
    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets && walked; ++b) {
        const std::size_t slot = object.Field(SlotAt(b), kSlotWidth);
        if (slot != p - SlotAt(b))
            Report(kSlot, SlotAt(b), TrFormat("la case du seau %1$s vaut %2$s ; sa liste commence à %3$s, soit %4$s",
                                              {Number(b), Number(slot), Number(p), Number(p - SlotAt(b))}));
        BucketKey previous{0, 0};
        bool first = true;
        // The list's offsets up to its terminator, none of them past the index.
        walked = WalkBucketList(p, index, [&](std::size_t at) { return object.Field(at, kOffsetWidth) == 0; },
                                [&](std::size_t at) {
            if (const std::size_t place = placeOf(at)) {
                ++inBuckets[place - 1];
                const std::string_view name = names[place - 1];
                if (BucketOf(name) != b)
                    Report(kHash, at,
                           TrFormat("le nom %1$s est dans la liste du seau %2$s ; son empreinte le met dans le seau %3$s",
                                    {ShownName(name), Number(b), Number(BucketOf(name))}));
                const BucketKey key = BucketKeyOf(name);
                if (!first && CompareInBucket(previous, key) > 0)
                    Report(kBucketOrder, at,
                           TrFormat("le nom %1$s est avant son prédécesseur dans l'ordre du seau %2$s (longueur, puis "
                                    "préfixe inversé)", {ShownName(name), Number(b)}));
                previous = key;
            } else {
                Report(kOffset, at, TrFormat("le décalage %s ne mène pas au début d'un enregistrement",
                                            {Number(object.Field(at, kOffsetWidth))}));
            }
            first = false;
        });
        if (!walked)
            Report(kTerminatorKind, p,
                   TrFormat("la liste du seau %1$s n'a pas de terminateur avant l'index des valeurs (%2$s)",
                            {Number(b), Number(index)}));
    }
    if (walked && p != index) {
        const std::size_t listed = (p - kBucketListsAt) / kOffsetWidth - kBuckets;
        Report(kCount, kCountAt, TrFormat("n vaut %1$s mais les listes des seaux tiennent %2$s entrées",
                                          {Number(n), Number(listed)}));
        Report(kBucketEnd, p,
               TrFormat("les listes des seaux finissent à %1$s ; l'index des valeurs de %2$s entrées commence à %3$s",
                        {Number(p), Number(n), Number(index)}));
    }

    std::int32_t previous = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t field = index + kOffsetWidth * c;
        const std::size_t place = placeOf(field);
        if (!place) {
            Report(kOffset, field, TrFormat("le décalage %s ne mène pas au début d'un enregistrement",
                                            {Number(object.Field(field, kOffsetWidth))}));
            continue;
        }
        ++inIndex[place - 1];
        const auto value = static_cast<std::int32_t>(object.Field(starts[place - 1], kValueWidth));
        if (c > 0 && CompareByValue(ValueKeyOf(static_cast<std::uint32_t>(previous), 0), ValueKeyOf(static_cast<std::uint32_t>(value), 0)) > 0)
            Report(kValueOrder, field, TrFormat("la valeur %1$s suit la valeur plus grande %2$s dans l'index",
                                                {HexValue(static_cast<std::uint32_t>(value)),
                                                 HexValue(static_cast<std::uint32_t>(previous))}));
        previous = value;
    }

    for (std::size_t r = 0; r < records; ++r) {
        if (walked && inBuckets[r] != 1)
            Report(kBucketOnce, starts[r],
                   TrFormat("l'enregistrement qui commence ici est listé %s fois dans les seaux au lieu d'une",
                            {Number(inBuckets[r])}));
        if (inIndex[r] != 1)
            Report(kIndexOnce, starts[r],
                   TrFormat("l'enregistrement qui commence ici est listé %s fois dans l'index des valeurs au lieu d'une",
                            {Number(inIndex[r])}));
    }
}

}  // namespace

void VerifyTable(std::string_view fileBytes, const FindingSink& sink)
{
    Verifier(fileBytes).Run(sink);
}

void VerifyTable(const TableBytes& table, const FindingSink& sink)
{
    Verifier(table.Bytes()).Run(sink);
}

std::vector<Finding> VerifyTable(std::string_view fileBytes)
{
    std::vector<Finding> findings;
    VerifyTable(fileBytes, [&](Finding&& f) { findings.push_back(std::move(f)); });
    return findings;
}

}  // namespace korvane
