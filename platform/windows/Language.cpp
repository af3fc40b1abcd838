// The language on Windows: LANGUAGE or LANG where set, as a POSIX shell or
// Wine hands them on, else the user's interface language.
#include "Language.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace platform::native {

Language ProcessLanguage()
{
    std::string language, lang;  // the variables in UTF-8, as they are kept
    const auto read = [](const wchar_t* name, std::string& into) {
        const wchar_t* value = ::_wgetenv(name);
        if (!value || !*value)
            return false;
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
        into.assign(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, value, -1, into.data(), size, nullptr, nullptr);
        into.resize(into.size() - 1);
        return true;
    };
    const bool set = read(L"LANGUAGE", language) | read(L"LANG", lang);
    if (set) {
        return LanguageOf([&](const char* name) -> const char* {
            const std::string_view asked = name;
            if (asked == "LANGUAGE")
                return language.empty() ? nullptr : language.c_str();
            if (asked == "LANG")
                return lang.empty() ? nullptr : lang.c_str();
            return nullptr;
        });
    }
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_FRENCH ? Language::French : Language::English;
}

}  // namespace platform::native
