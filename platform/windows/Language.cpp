// The language on Windows: the variables a POSIX system reads (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG) where one is set, as a POSIX shell or Wine
// hands them on, so that both builds follow one rule; else the user's
// interface language.
#include "Language.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>

namespace platform::native {

Language ProcessLanguage()
{
    std::map<std::string, std::string> values;  // in UTF-8, as they are kept
    for (const wchar_t* name : {L"LANGUAGE", L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
        const wchar_t* value = ::_wgetenv(name);
        if (!value || !*value)
            continue;
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
        std::string into(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, value, -1, into.data(), size, nullptr, nullptr);
        into.resize(into.size() - 1);
        std::string key;
        for (const wchar_t* c = name; *c; ++c)
            key += static_cast<char>(*c);
        values[key] = into;
    }
    if (!values.empty()) {
        return LanguageOf([&](const char* name) -> const char* {
            const auto found = values.find(name);
            return found == values.end() || found->second.empty() ? nullptr : found->second.c_str();
        });
    }
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_FRENCH ? Language::French : Language::English;
}

}  // namespace platform::native
