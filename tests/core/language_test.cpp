// The language a process speaks, and its texts: which environment asks for
// which language, the catalog compiled in, and how a template is filled.
#include "Catalog.h"
#include "Language.h"
#include "SysUtils.h"
#include "Translate.h"
#include "tablelimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

using platform::Language;

namespace {

// Sets the process's language for one test, and puts back the one before.
class Speaking {
public:
    explicit Speaking(Language language) : before_(platform::CurrentLanguage()) { platform::SetLanguage(language); }
    ~Speaking() { platform::SetLanguage(before_); }

private:
    Language before_;
};

}  // namespace

TEST(Language, FromTheEnvironmentAsGettextReadsIt)
{
    using Variables = std::map<std::string, std::string>;
    const Language fr = Language::French, en = Language::English;
    struct Case { Variables variables; Language wanted; };
    const Case cases[] = {
        {{}, fr},
        {{{"LANG", ""}}, fr},
        {{{"LANG", "C"}}, fr},
        {{{"LANG", "POSIX"}}, fr},
        {{{"LANG", "C.UTF-8"}}, fr},
        {{{"LANG", "fr_FR.UTF-8"}}, fr},
        {{{"LANG", "fr_CA.UTF-8"}}, fr},
        {{{"LANG", "fr"}}, fr},
        {{{"LANG", "fr@euro"}}, fr},
        {{{"LANG", "en_US.UTF-8"}}, en},
        {{{"LANG", "en"}}, en},
        {{{"LANG", "de_DE"}}, en},
        {{{"LANG", "frisian"}}, en},  // the language is all before '_', '.' or '@'
        {{{"LANG", "Cfr"}}, en},
        // LC_ALL over LC_MESSAGES over LANG; an empty one is not set.
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "en_GB"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB"}, {"LANG", "fr_FR"}}, en},
        {{{"LC_MESSAGES", "fr_BE"}, {"LANG", "en_US.UTF-8"}}, fr},
        // LANGUAGE first, even under the C locale or none.
        {{{"LANGUAGE", "en"}}, en},
        {{{"LANGUAGE", "en"}, {"LANG", "C"}}, en},
        {{{"LANGUAGE", "en_GB:fr"}, {"LC_ALL", "fr_FR.UTF-8"}}, en},
        {{{"LANGUAGE", "fr"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LANGUAGE", "de:fr:en"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LANGUAGE", "de:it_IT:en_US"}}, en},
        {{{"LANGUAGE", "::en"}, {"LANG", "fr_FR"}}, en},
        {{{"LANGUAGE", "C:en"}, {"LANG", "en_US"}}, fr},
        // Of other languages alone: English, whatever the locale.
        {{{"LANGUAGE", "de"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LANGUAGE", "de_DE:es"}}, en},
        // Empty, or only separators: as if unset.
        {{{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, en},
        {{{"LANGUAGE", ":"}, {"LANG", "fr_FR.UTF-8"}}, fr},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.variables)
            shown += name + "=" + value + " ";
        const Language got = platform::LanguageOf([&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(got, c.wanted) << shown;
    }
}

// The binary search is only right on a table in strcmp's order, one entry
// per text, each with its English.
TEST(Language, TheCatalogIsSortedAndWhole)
{
    using platform::catalog::kCount;
    using platform::catalog::kEntries;
    ASSERT_GT(kCount, 50u);
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_STRNE(kEntries[i].english, "") << kEntries[i].french;
        if (i > 0) {
            EXPECT_LT(std::strcmp(kEntries[i - 1].french, kEntries[i].french), 0)
                << kEntries[i - 1].french << " / " << kEntries[i].french;
        }
    }
    // Every entry found by its French, the first and the last among them;
    // the texts of several lines keep their breaks.
    const Speaking english(Language::English);
    std::size_t broken = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_STREQ(platform::Tr(kEntries[i].french), kEntries[i].english);
        broken += std::strchr(kEntries[i].english, '\n') != nullptr;
    }
    EXPECT_GT(broken, 0u);
}

TEST(Language, TrGivesTheEnglishOrTheFrenchItself)
{
    {
        const Speaking french(Language::French);
        EXPECT_STREQ(platform::Tr("Disque plein"), "Disque plein");
        EXPECT_EQ(platform::InOutErrorMessage(platform::iocode::kFileNotFound), "Fichier introuvable");
        EXPECT_EQ(korvane::limits::OnLine(3, korvane::limits::ValueTooLarge(0x123456)),
                  "Ligne 3 : la valeur #123456 dépasse #FFFFF");
    }
    const Speaking english(Language::English);
    EXPECT_STREQ(platform::Tr("Disque plein"), "Disk full");
    EXPECT_EQ(platform::InOutErrorMessage(platform::iocode::kFileNotFound), "File not found");
    EXPECT_EQ(korvane::limits::OnLine(3, korvane::limits::ValueTooLarge(0x123456)),
              "Line 3: the value #123456 exceeds #FFFFF");
    // A text the catalog lacks stays as written (tests/catalog keeps the
    // sources' texts and the catalog's the same).
    const char* unknown = "pas dans le catalogue";
    EXPECT_EQ(platform::Tr(unknown), unknown);
    EXPECT_EQ(platform::TrFormat("pas dans le catalogue : %s", {"x"}), "pas dans le catalogue : x");
}

TEST(Language, TrFormatFillsPlainAndNumberedPlaces)
{
    const Speaking french(Language::French);  // the templates as written
    struct Case { const char* format; std::initializer_list<std::string_view> args; const char* wanted; };
    const Case cases[] = {
        {"%s et %s", {"a", "b"}, "a et b"},
        {"%2$s puis %1$s", {"a", "b"}, "b puis a"},
        {"%1$s, %1$s", {"a"}, "a, a"},
        {"100 %% de %s", {"x"}, "100 % de x"},
        {"%s", {"50 %s %1$s"}, "50 %s %1$s"},  // an argument is never read as a template
        {"fin %", {}, "fin %"},
        {"%d %1$d %x", {"a"}, "%d %1$d %x"},   // only %s is a place
        {"%3$s et %s", {"a"}, " et a"},        // a missing argument is nothing
        {"%10$s", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::TrFormat(c.format, c.args), c.wanted) << c.format;
}

TEST(Language, SystemErrorsAreToldInTheProcesssLanguage)
{
    // On Windows, Win32's codes that stand for these errors.
    struct Case { int native; const char* french; const char* english; };
    const Case cases[] = {
#ifdef _WIN32
        {ERROR_CRC, "Erreur d'entrée/sortie", "Input/output error"},
        {ERROR_INVALID_HANDLE, "Mauvais descripteur de fichier", "Bad file descriptor"},
        {ERROR_NO_DATA, "Relais brisé (pipe)", "Broken pipe"},
        {ERROR_CANT_RESOLVE_FILENAME, "Trop de niveaux de liens symboliques", "Too many levels of symbolic links"},
#else
        {EIO, "Erreur d'entrée/sortie", "Input/output error"},
        {EBADF, "Mauvais descripteur de fichier", "Bad file descriptor"},
        {ENXIO, "Aucun périphérique ou adresse", "No such device or address"},
        {ELOOP, "Trop de niveaux de liens symboliques", "Too many levels of symbolic links"},
        {EPERM, "Opération non permise", "Operation not permitted"},
        {EHWPOISON, "La page mémoire a une erreur matérielle", "Memory page has hardware error"},
        {41, "erreur système 41", "system error 41"},  // no errno of Linux
        {134, "erreur système 134", "system error 134"},
        {0, "erreur système 0", "system error 0"},
#endif
        {-1, "erreur système -1", "system error -1"},  // none on either
    };
    for (const Case& c : cases) {
        for (const bool english : {false, true}) {
            const Speaking speaking(english ? Language::English : Language::French);
            const std::string said = english ? c.english : c.french;
            EXPECT_EQ(platform::SystemErrorText(c.native), said) << c.native;
            EXPECT_EQ(platform::InOutErrorMessage(platform::iocode::kSystemError, c.native),
                      (english ? "I/O error: " : "Erreur E/S : ") + said) << c.native;
        }
    }
}

#ifndef _WIN32
TEST(Language, NoSystemErrorIsToldInTheCLibrarysWordsInFrench)
{
    // This process's C library speaks English (the C locale): English is its
    // words, French never is, for any errno of Linux.
    for (int error = 1; error <= 133; ++error) {
        const std::string c = std::strerror(error);
        const bool unknown = c.rfind("Unknown error ", 0) == 0;
        {
            const Speaking french(Language::French);
            const std::string message = platform::InOutErrorMessage(platform::iocode::kSystemError, error);
            EXPECT_EQ(message.find(c), std::string::npos) << message;
            EXPECT_EQ(message.find("error"), std::string::npos) << message;
        }
        const Speaking english(Language::English);
        EXPECT_EQ(platform::SystemErrorText(error), unknown ? "system error " + std::to_string(error) : c);
    }
}
#endif

TEST(Language, SetLanguageWinsOverTheEnvironment)
{
    const Language before = platform::CurrentLanguage();
    platform::SetLanguage(Language::English);
    EXPECT_EQ(platform::CurrentLanguage(), Language::English);
    platform::SetLanguage(Language::French);
    EXPECT_EQ(platform::CurrentLanguage(), Language::French);
    platform::SetLanguage(before);
}
