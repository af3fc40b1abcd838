// check over one input, opened once: a table field by field, anything else
// as a text, read only as far as it can still change the findings.
#include "operations.h"

#include "reader.h"

#include <utility>

namespace korvane {

void CheckInput(platform::TReadingFile& input, const std::function<void(const CheckFinding&)>& report,
                const std::function<void()>& pieceDone)
{
    std::string head = input.ReadUpTo(kCheckHead);
    if (StartsAsTable(head)) {
        VerifyTable(head, [&](Finding&& f) { report({true, std::move(f)}); });
        return;
    }
    TextCheck check([&](Finding&& f) { report({false, std::move(f)}); });
    auto feed = [&](std::string_view piece) {
        const bool more = check.Feed(piece);
        pieceDone();
        return more;
    };
    const bool more = feed(head);
    // The rest as it is, NULs and all: a NUL that other bytes follow makes
    // the file no text wherever it stands.
    if (more && head.size() > kCheckHead) {
        std::string().swap(head);  // the rest costs no memory of its length
        input.ReadPieces(feed);
    }
    check.Finish();
}

}  // namespace korvane
