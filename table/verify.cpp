#include "verify.h"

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
        Report(kHeader, 0, "le fichier n'a que " + Number(size) + " octets, moins que son en-tête");
        return;
    }
    const unsigned char letter = static_cast<unsigned char>(bytes_[header - 1]);
    if (bytes_.substr(0, kFileMagic.size()) != kFileMagic || letter < 'A' || letter > 'Z')
        Report(kHeader, 0, "l'en-tête n'est pas HPHP48- suivi d'une lettre majuscule");
    if (size > layout::kMaxTableFileSize) {
        Report(kFileSize, 0, "le fichier dépasse les " + Number(layout::kMaxTableFileSize) +
                                 " octets de la plus grande table");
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
        Report(kFixedFields, 0, "l'objet n'a que " + Number(o.size()) + " quartets, moins que ses champs fixes");
        return;
    }
    if (!object.HasProlog())
        Report(kProlog_, kPrologAt, "le prologue est " + std::string(o.substr(kPrologAt, kProlog.size())) +
                                        " au lieu de " + std::string(kProlog));
    if (o[kMarkerAt] != kMarker)
        Report(kMarker_, kMarkerAt, std::string("le marqueur est ") + o[kMarkerAt] + " au lieu de " + kMarker);

    const std::size_t t = object.Length();
    if (t > layout::kMaxObjectNibbles)
        Report(kSizeField, kSizeAt, "le champ de taille donne " + Number(t) + " quartets, plus que " +
                                        Number(layout::kMaxObjectNibbles));
    else if (FileLength(t) != size)
        Report(kSizeField, kSizeAt, "le champ de taille donne " + Number(t) + " quartets, soit un fichier de " +
                                        Number(FileLength(t)) + " octets ; celui-ci en a " + Number(size));
    // Nothing is read past the object as its size gives it, nor past the data.
    const std::size_t end = object.End();

    const std::size_t n = object.Count();
    const std::size_t index = object.Index();
    const std::size_t base = object.Base();
    if (base >= end) {
        Report(kCount, kCountAt, Number(n) + " entrées demandent plus de " + Number(base) +
                                     " quartets ; l'objet en a " + Number(end));
        return;
    }
    if (o[base] != kRecordBase)
        Report(kRecordBase_, base, std::string("la base des enregistrements est ") + o[base] + " au lieu de " +
                                       kRecordBase);

    // The records, one after another from the base: where each starts.
    std::vector<std::uint8_t> isStart(end - base, 0);
    std::size_t records = 0;
    std::size_t at = base + kFirstRecordOffset;
    for (; at < end; at = object.RecordEnd(at)) {
        if (!object.RecordFits(at, end)) {
            Report(kRecords, at, "l'enregistrement qui commence ici dépasse la fin de l'objet (" + Number(end) + ")");
            break;
        }
        isStart[at - base] = 1;
        ++records;
    }
    if (at == end && end < t)
        Report(kRecords, end, "les données finissent avant la fin de l'objet, à " + Number(t) + " quartets");
    // What a text would be told of its lines, the table is told of its records.
    std::unordered_map<std::string, std::size_t> named;
    for (std::size_t r = 0; r < isStart.size(); ++r) {
        if (!isStart[r])
            continue;
        const std::string name = object.Name(base + r);
        if (name.empty()) {
            Report(kEmptyName, base + r, "le nom de l'enregistrement qui commence ici est vide");
            continue;
        }
        const auto [first, added] = named.emplace(name, base + r);
        if (!added)
            Report(kNameAgain, base + r, "le nom " + ShownName(name) +
                                             " est déjà celui de l'enregistrement du quartet " + Number(first->second));
    }
    if (records != n && !seen_[kRecords])
        Report(kCount, kCountAt, "n vaut " + Number(n) + " mais la zone des enregistrements en tient " +
                                     Number(records));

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
            Report(kSlot, SlotAt(b), "la case du seau " + Number(b) + " vaut " + Number(slot) +
                                         " ; sa liste commence à " + Number(p) + ", soit " + Number(p - SlotAt(b)));
        BucketKey previous{0, 0};
        bool first = true;
        walked = object.WalkList(p, index, [&](std::size_t at) {
            if (const std::size_t record = recordAt(at)) {
                ++inBuckets[record - base];
                const std::string name = object.Name(record);
                if (BucketOf(name) != b)
                    Report(kHash, at, "le nom " + ShownName(name) + " est dans la liste du seau " + Number(b) +
                                         " ; son empreinte le met dans le seau " + Number(BucketOf(name)));
                const BucketKey key = BucketKeyOf(name);
                if (!first && CompareInBucket(previous, key) > 0)
                    Report(kBucketOrder, at, "le nom " + ShownName(name) + " est avant son prédécesseur dans l'ordre du seau " +
                                                Number(b) + " (longueur, puis préfixe inversé)");
                previous = key;
            } else {
                Report(kOffset, at, "le décalage " + Number(object.Field(at, kOffsetWidth)) +
                                       " ne mène pas au début d'un enregistrement");
            }
            first = false;
        });
        if (!walked)
            Report(kTerminatorKind, p, "la liste du seau " + Number(b) +
                                           " n'a pas de terminateur avant l'index des valeurs (" + Number(index) + ")");
    }
    if (walked && p != index) {
        const std::size_t listed = (p - kBucketListsAt) / kOffsetWidth - kBuckets;
        Report(kCount, kCountAt, "n vaut " + Number(n) + " mais les listes des seaux tiennent " + Number(listed) +
                                     " entrées");
        Report(kBucketEnd, p, "les listes des seaux finissent à " + Number(p) + " ; l'index des valeurs de " +
                                  Number(n) + " entrées commence à " + Number(index));
    }

    std::int32_t previous = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t field = index + kOffsetWidth * c;
        const std::size_t record = recordAt(field);
        if (!record) {
            Report(kOffset, field, "le décalage " + Number(object.Field(field, kOffsetWidth)) +
                                       " ne mène pas au début d'un enregistrement");
            continue;
        }
        ++inIndex[record - base];
        const auto value = static_cast<std::int32_t>(object.Value(record));
        if (c > 0 && CompareByValue(ValueKeyOf(static_cast<std::uint32_t>(previous), 0), ValueKeyOf(static_cast<std::uint32_t>(value), 0)) > 0)
            Report(kValueOrder, field, "la valeur " + HexValue(static_cast<std::uint32_t>(value)) +
                                           " suit la valeur plus grande " +
                                           HexValue(static_cast<std::uint32_t>(previous)) + " dans l'index");
        previous = value;
    }

    for (std::size_t r = 0; r < isStart.size(); ++r) {
        if (!isStart[r])
            continue;
        if (walked && inBuckets[r] != 1)
            Report(kBucketOnce, base + r, "l'enregistrement qui commence ici est listé " + Number(inBuckets[r]) +
                                              " fois dans les seaux au lieu d'une");
        if (inIndex[r] != 1)
            Report(kIndexOnce, base + r, "l'enregistrement qui commence ici est listé " + Number(inIndex[r]) +
                                             " fois dans l'index des valeurs au lieu d'une");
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
