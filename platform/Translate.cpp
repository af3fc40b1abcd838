/*
 * Finds a French text's English by binary search in the compiled catalog, the French serving as
 * both key and fallback. Formatting translates the template first, so the translation's own
 * numbering places the arguments. It then fills the text in one pass, and a % inside an argument
 * stays as it is.
 */
#include "Translate.h"

#include "Catalog.h"
#include "Language.h"

#include <algorithm>
#include <cstring>

namespace platform {

const char* Tr(const char* french)
{
    if (CurrentLanguage() != Language::English)
        return french;
    const catalog::Entry* end = catalog::kEntries + catalog::kCount;
    // Needs kEntries sorted by strcmp of the French; an entry out of order could be missed and
    // shown untranslated.
    const catalog::Entry* found = std::lower_bound(catalog::kEntries, end, french,
        [](const catalog::Entry& entry, const char* text) { return std::strcmp(entry.french, text) < 0; });
    return found != end && std::strcmp(found->french, french) == 0 ? found->english : french;
}

std::string TrFormat(const char* frenchTemplate, std::initializer_list<std::string_view> args)
{
    const std::string_view text = Tr(frenchTemplate);
    std::string out;
    out.reserve(text.size() + 16 * args.size());
    std::size_t next = 0;  // the argument a plain %s takes
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t at = next, j = i + 1;
        if (text[j] >= '1' && text[j] <= '9') {
            std::size_t position = 0;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                position = position * 10 + static_cast<std::size_t>(text[j++] - '0');
            if (j + 1 >= text.size() || text[j] != '$' || text[j + 1] != 's') {
                out += text[i];
                continue;
            }
            // The first digit is 1 to 9, so this cannot wrap below zero: %2$s takes args[1], and j
            // moves on to the s.
            at = position - 1;
            ++j;
        } else if (text[j] != 's') {
            out += text[i];
            continue;
        } else {
            ++next;
        }
        // A placeholder without an argument is dropped from the output.
        if (at < args.size())
            out += args.begin()[at];
        i = j;
    }
    return out;
}

}  // namespace platform
