/*
 * Reduces locale variables to French or English and keeps the process's choice in one atomic
 * integer. CurrentLanguage fills that integer on first use from ProcessLanguage, unless
 * SetLanguage stored a choice before it. LanguageOf sees the environment only through the getter
 * it is given and leaves the shared integer alone.
 */
#include "Language.h"

#include <atomic>
#include <string_view>

namespace platform {

namespace native {
// What the process's environment asks for; posix/ or windows/.
Language ProcessLanguage();
}  // namespace native

namespace {

enum class Said { French, English, Other };

Said LanguageOfValue(std::string_view value)
{
    // Without a separator find_first_of gives npos and the whole value is kept; "fr_CA.UTF-8"
    // gives "fr".
    const std::string_view language = value.substr(0, value.find_first_of("_.@"));
    if (language.empty() || language == "C" || language == "POSIX" || language == "fr")
        return Said::French;
    return language == "en" ? Said::English : Said::Other;
}

// -1 until the environment is read.
std::atomic<int> g_language{-1};

}  // namespace

Language LanguageOf(const EnvironmentGetter& get)
{
    if (const char* list = get("LANGUAGE"); list && *list) {
        bool listed = false;
        for (std::string_view rest = list; !rest.empty();) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            // The last entry needs its own case: npos + 1 wraps to 0, so substr would return the
            // same entry for ever.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (entry.empty())
                continue;
            listed = true;
            const Said said = LanguageOfValue(entry);
            if (said != Said::Other)
                return said == Said::French ? Language::French : Language::English;
        }
        // A list of colons only, such as "::", leaves listed false and falls through to the
        // variables below.
        if (listed)
            return Language::English;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = get(name); value && *value)
            return LanguageOfValue(value) == Said::French ? Language::French : Language::English;
    return Language::French;
}

Language CurrentLanguage()
{
    int language = g_language.load(std::memory_order_relaxed);
    if (language < 0) {
        language = static_cast<int>(native::ProcessLanguage());
        // A failed exchange writes the value it found into unset, so threads racing here return
        // the same language.
        int unset = -1;
        // A language set meanwhile wins over the environment's.
        if (!g_language.compare_exchange_strong(unset, language))
            language = unset;
    }
    return static_cast<Language>(language);
}

void SetLanguage(Language language)
{
    g_language.store(static_cast<int>(language));
}

}  // namespace platform
