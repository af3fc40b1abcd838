#include "verify.h"

#include "Translate.h"

#include "controlbytes.h"
#include "layout.h"
#include "order.h"
#include "object.h"
#include "tablebytes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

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
    explicit Verifier(std::string_view bytes, const TableBytes* table = nullptr) : bytes_(bytes), table_(table) {}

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
    void VerifyObject(const TableObject& object);

    std::string_view bytes_;
    const TableBytes* table_ = nullptr;  // whose object is expanded once, when given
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
    if (table_)
        VerifyObject(table_->Object());
    else
        VerifyObject(TableObject(bytes_));
}

void Verifier::VerifyObject(const TableObject& object)
{
    const std::size_t size = bytes_.size();
    const std::string_view o = object.Digits();
    if (!object.HasFixedFields()) {
        Report(kFixedFields, 0,
               TrFormat("l'objet n'a que %s quartets, moins que ses champs fixes", {Number(o.size())}));
        return;
    }
    if (!object.HasProlog())
        Report(kProlog_, kPrologAt,
               TrFormat("le prologue est %1$s au lieu de %2$s", {o.substr(kPrologAt, kProlog.size()), kProlog}));
    if (o[kMarkerAt] != kMarker)
        Report(kMarker_, kMarkerAt,
               TrFormat("le marqueur est %1$s au lieu de %2$s", {o.substr(kMarkerAt, 1), std::string(1, kMarker)}));

    const std::size_t t = object.Length();
    if (t > layout::kMaxObjectNibbles)
        Report(kSizeField, kSizeAt, TrFormat("le champ de taille donne %1$s quartets, plus que %2$s",
                                             {Number(t), Number(layout::kMaxObjectNibbles)}));
    else if (FileLength(t) != size)
        Report(kSizeField, kSizeAt,
               TrFormat("le champ de taille donne %1$s quartets, soit un fichier de %2$s octets ; celui-ci en a %3$s",
                        {Number(t), Number(FileLength(t)), Number(size)}));
    // Nothing is read past the object as its size gives it, nor past the data.
    const std::size_t end = object.End();

    const std::size_t n = object.Count();
    const std::size_t index = object.Index();
    const std::size_t base = object.Base();
    if (base >= end) {
        Report(kCount, kCountAt, TrFormat("%1$s entrées demandent plus de %2$s quartets ; l'objet en a %3$s",
                                          {Number(n), Number(base), Number(end)}));
        return;
    }
    if (o[base] != kRecordBase)
        Report(kRecordBase_, base, TrFormat("la base des enregistrements est %1$s au lieu de %2$s",
                                            {o.substr(base, 1), std::string(1, kRecordBase)}));

    // The records, one after another from the base: where each starts.
    std::vector<std::uint8_t> isStart(end - base, 0);
    std::size_t records = 0;
    std::size_t at = base + kFirstRecordOffset;
    for (; at < end; at = object.RecordEnd(at)) {
        if (!object.RecordFits(at, end)) {
            Report(kRecords, at,
                   TrFormat("l'enregistrement qui commence ici dépasse la fin de l'objet (%s)", {Number(end)}));
            break;
        }
        isStart[at - base] = 1;
        ++records;
    }
    if (at == end && end < t)
        Report(kRecords, end, TrFormat("les données finissent avant la fin de l'objet, à %s quartets", {Number(t)}));
    // What a text would be told of its lines, the table is told of its records.
    std::unordered_map<std::string, std::size_t> named;
    for (std::size_t r = 0; r < isStart.size(); ++r) {
        if (!isStart[r])
            continue;
        const std::string name = object.Name(base + r);
        if (name.empty()) {
            Report(kEmptyName, base + r, Tr("le nom de l'enregistrement qui commence ici est vide"));
            continue;
        }
        const auto [first, added] = named.emplace(name, base + r);
        if (!added)
            Report(kNameAgain, base + r, TrFormat("le nom %1$s est déjà celui de l'enregistrement du quartet %2$s",
                                                  {ShownName(name), Number(first->second)}));
    }
    if (records != n && !seen_[kRecords])
        Report(kCount, kCountAt, TrFormat("n vaut %1$s mais la zone des enregistrements en tient %2$s",
                                          {Number(n), Number(records)}));

    auto recordAt = [&](std::size_t field) -> std::size_t {
        const std::size_t offset = object.Field(field, kOffsetWidth);
        if (offset == 0 || base + offset >= end || !isStart[offset])
            return 0;
        return base + offset;
    };

    // The bucket lists, followed by their terminators rather than their slots.
    std::vector<std::uint8_t> inBuckets(end - base, 0), inIndex(end - base, 0);
    bool walked = true;
    std::size_t p = kBucketListsAt;
    for (int b = 0; b < kBuckets && walked; ++b) {
        const std::size_t slot = object.Field(SlotAt(b), kSlotWidth);
        if (slot != p - SlotAt(b))
            Report(kSlot, SlotAt(b), TrFormat("la case du seau %1$s vaut %2$s ; sa liste commence à %3$s, soit %4$s",
                                              {Number(b), Number(slot), Number(p), Number(p - SlotAt(b))}));
        BucketKey previous{0, 0};
        bool first = true;
        walked = object.WalkList(p, index, [&](std::size_t at) {
            if (const std::size_t record = recordAt(at)) {
                ++inBuckets[record - base];
                const std::string name = object.Name(record);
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
        const std::size_t record = recordAt(field);
        if (!record) {
            Report(kOffset, field, TrFormat("le décalage %s ne mène pas au début d'un enregistrement",
                                            {Number(object.Field(field, kOffsetWidth))}));
            continue;
        }
        ++inIndex[record - base];
        const auto value = static_cast<std::int32_t>(object.Value(record));
        if (c > 0 && CompareByValue(ValueKeyOf(static_cast<std::uint32_t>(previous), 0), ValueKeyOf(static_cast<std::uint32_t>(value), 0)) > 0)
            Report(kValueOrder, field, TrFormat("la valeur %1$s suit la valeur plus grande %2$s dans l'index",
                                                {HexValue(static_cast<std::uint32_t>(value)),
                                                 HexValue(static_cast<std::uint32_t>(previous))}));
        previous = value;
    }

    for (std::size_t r = 0; r < isStart.size(); ++r) {
        if (!isStart[r])
            continue;
        if (walked && inBuckets[r] != 1)
            Report(kBucketOnce, base + r,
                   TrFormat("l'enregistrement qui commence ici est listé %s fois dans les seaux au lieu d'une",
                            {Number(inBuckets[r])}));
        if (inIndex[r] != 1)
            Report(kIndexOnce, base + r,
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
    Verifier verifier(table.Bytes(), &table);
    verifier.Run(sink);
}

std::vector<Finding> VerifyTable(std::string_view fileBytes)
{
    std::vector<Finding> findings;
    VerifyTable(fileBytes, [&](Finding&& f) { findings.push_back(std::move(f)); });
    return findings;
}

}  // namespace korvane
