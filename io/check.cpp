// check over one input, opened once: a table field by field, anything else
// as a text, read only as far as it can still change the findings.
#include "commands.h"

#include "layout.h"
#include "reader.h"

#include <utility>

namespace korvane {

namespace {

// check on a head, all of a table of up to kCheckHead + 1 bytes, and on the
// rest, which rest hands to the feed it is given, when more may follow the
// head of a text whose findings may still change. Nothing reads the head
// once rest is called.
template <class Rest>
void CheckRead(std::string_view head, bool more, const std::function<void(const CheckFinding&)>& report,
               const std::function<void()>& pieceDone, Rest&& rest)
{
    if (StartsAsTable(head)) {
        VerifyTable(head, [&](Finding&& f) { report({true, std::move(f)}); });
        return;
    }
    TextCheck check([&](Finding&& f) { report({false, std::move(f)}); });
    const platform::TextPiece feed = [&](std::string_view piece) {
        const bool more = check.Feed(piece);
        pieceDone();
        return more;
    };
    // The rest as it is, NULs and all: a NUL that other bytes follow makes
    // the file no text wherever it stands.
    if (feed(head) && more)
        rest(feed);
    check.Finish();
}

}  // namespace

void Check(const TableBytes& table, const std::function<void(const CheckFinding&)>& report)
{
    if (!StartsAsTable(table.Bytes()))
        return Check(Input::Memory(table.Bytes()), report);
    VerifyTable(table, [&](Finding&& f) { report({true, std::move(f)}); });
}

void Check(const Input& input, const std::function<void(const CheckFinding&)>& report,
           const std::function<void()>& pieceDone)
{
    if (input.bytes) {
        const std::string_view bytes = *input.bytes;
        const std::string_view head = bytes.substr(0, kCheckHead + 1);
        CheckRead(head, head.size() > kCheckHead, report, pieceDone,
                  [&](const platform::TextPiece& feed) { platform::ReadPieces(bytes.substr(head.size()), feed); });
        return;
    }
    // A table's first bytes tell it, and a table is read whole; a text goes
    // on as it comes, so that from a pipe or a terminal a finding shows as
    // soon as its line is in.
    platform::TReadingFile file(input.path);
    const std::size_t told = layout::kFileMagic.size();
    std::string head = file.ReadUpTo(told - 1);
    bool more = head.size() == told;
    if (more && StartsAsTable(head)) {
        head += file.ReadUpTo(kCheckHead - told);
        more = head.size() > kCheckHead;
    }
    CheckRead(head, more, report, pieceDone, [&](const platform::TextPiece& feed) {
        std::string().swap(head);  // the rest costs no memory of its length
        file.ReadPieces(feed);
    });
}

}  // namespace korvane
