// The language the environment asks for, read as gettext reads it.
#include "Language.h"

#include <cstdlib>

namespace platform::native {

Language ProcessLanguage()
{
    return LanguageOf([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace platform::native
