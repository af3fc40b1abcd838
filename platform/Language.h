// The language a user is spoken to in: French or English, chosen once per
// process from its environment, as gettext reads it, without asking the C
// library whether a locale is installed.
#pragma once

#include <functional>

namespace platform {

enum class Language { French, English };

// A variable's value, or null when it is not set.
using EnvironmentGetter = std::function<const char*(const char* name)>;

// The language an environment asks for; pure, so any environment can be
// tried. A value's language is what stands before its first '_', '.' or
// '@': "fr" is French, "C", "POSIX" and "" are French too (the texts as
// written), anything else is English.
//  - LANGUAGE, a list of values between ':', comes first, even under the C
//    locale (unlike gettext, which ignores it there: here it needs no
//    installed locale). Empty entries are skipped; the first entry that is
//    French (fr, C, POSIX) or English (en) decides; other languages are
//    passed over, as gettext passes over a language it has no texts in, and
//    a list that holds only other languages ("de:it") is English.
//  - Else the first of LC_ALL, LC_MESSAGES and LANG that is set and not
//    empty decides; none of them: French.
Language LanguageOf(const EnvironmentGetter& get);

// The process's language: the one its environment asks for (on Windows,
// LANGUAGE or LANG where set, else the user's interface language) until
// SetLanguage chooses another.
Language CurrentLanguage();
void SetLanguage(Language language);

}  // namespace platform
