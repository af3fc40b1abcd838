#include "Classes.h"
#include "Files.h"
#include "SysUtils.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::ScratchFolder;

namespace {

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace

TEST(TextLines, EndAtCrLfLoneCrOrLoneLf)
{
    using V = std::vector<std::string>;
    struct Case { std::string text; V lines; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},   // LF CR is two breaks
        {"\r", {""}},
        {"a\r", {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(TextFile, EndsAtTheFirstNul)
{
    ScratchFolder folder;
    testing_support::WriteFile(folder.Path("t.txt"), std::string("=A\r\n=B\0=C\r\n", 11));
    EXPECT_EQ(ReadTextFile(folder.Path("t.txt")), "=A\r\n=B");
}

TEST(TextFile, MissingOrFolderGivesOpenErrorNamingThePath)
{
    ScratchFolder folder;
    for (const std::string& path : {folder.Path("missing.txt"), folder.Root().string()}) {
        try {
            ReadTextFile(path);
            ADD_FAILURE() << path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Ne peut ouvrir le fichier " + path);
        }
    }
}

TEST(PointerList, SortLeavesEqualItemsInTheLibrarysOrder)
{
    // Items 0..n-1 that all compare equal: where they end depends only on the
    // partitioning, which stored tables rely on.
    struct Case { int count; std::vector<TList::Item> order; };
    for (const Case& c : {Case{1, {0}}, Case{2, {1, 0}}, Case{3, {2, 1, 0}}, Case{4, {2, 3, 0, 1}}}) {
        TList list;
        for (int i = 0; i < c.count; ++i)
            list.Add(i);
        list.Sort([](TList::Item, TList::Item) { return 0; });
        std::vector<TList::Item> got;
        for (int i = 0; i < list.Count(); ++i)
            got.push_back(list[i]);
        EXPECT_EQ(got, c.order) << c.count << " items";
    }
}

TEST(PointerList, SortOrdersDistinctItems)
{
    TList list;
    for (const TList::Item item : {5, 3, 9, 1, 7, 3, 0, 8})
        list.Add(item);
    list.Sort([](TList::Item a, TList::Item b) { return a < b ? -1 : (a > b ? 1 : 0); });
    std::vector<TList::Item> got;
    for (int i = 0; i < list.Count(); ++i)
        got.push_back(list[i]);
    EXPECT_EQ(got, (std::vector<TList::Item>{0, 1, 3, 3, 5, 7, 8, 9}));
}

TEST(ComponentOwnership, OwnerReleasesWhatItOwns)
{
    static int alive = 0;
    struct Counted : TComponent {
        explicit Counted(TComponent* owner) : TComponent(owner) { ++alive; }
        ~Counted() override { --alive; }
    };
    {
        Counted owner(nullptr);
        new Counted(&owner);
        auto* released = new Counted(&owner);
        new Counted(released);
        delete released;  // leaves its owner's list as it goes
        EXPECT_EQ(owner.ComponentCount(), 1);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Messages, InOutErrorsSayWhatTheLibrarySays)
{
    struct Case { int code; const char* message; };
    for (const Case& c : {
             Case{2, "Fichier introuvable"},
             Case{3, "Nom de fichier incorrect"},
             Case{4, "Trop de fichiers ouverts"},
             Case{5, "Accès au fichier refusé"},
             Case{100, "Lecture au delà de la fin de fichier"},
             Case{101, "Disque plein"},
             Case{106, "Saisie numérique incorrecte"},
             Case{32, "Erreur E/S 32"},
         }) {
        const EInOutError e(c.code);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorCode(), c.code);
    }
}

TEST(Messages, DisplayAddsAFullStopAfterLettersAndDigits)
{
    struct Case { const char* message; const char* shown; };
    for (const Case& c : {
             Case{"Fichier introuvable", "Fichier introuvable."},
             Case{"Accès au fichier refusé", "Accès au fichier refusé."},
             Case{"Erreur E/S 32", "Erreur E/S 32."},
             Case{"Fini.", "Fini."},
             Case{"Fini!", "Fini!"},
             Case{"", ""},
         })
        EXPECT_EQ(DisplayText(c.message), c.shown);
}

TEST(UntypedFile, StepsRaiseTheLibrarysCodes)
{
    ScratchFolder folder;
    testing_support::WriteFile(folder.Path("short"), "abc");
    auto codeOf = [](auto&& step) {
        try {
            step();
        } catch (const EInOutError& e) {
            return e.ErrorCode();
        }
        return 0;
    };
    TUntypedFile file;
    file.Assign(folder.Path("missing"));
    EXPECT_EQ(codeOf([&] { file.Reset(TUntypedFile::Mode::ReadOnly); }), 2);
    file.Assign(folder.Path("nowhere/missing"));
    EXPECT_EQ(codeOf([&] { file.Reset(TUntypedFile::Mode::ReadOnly); }), 3);
    EXPECT_EQ(codeOf([&] { file.Rewrite(); }), 3);
    file.Assign(folder.Root().string());
    EXPECT_EQ(codeOf([&] { file.Reset(TUntypedFile::Mode::ReadOnly); }), 5);
    EXPECT_EQ(codeOf([&] { file.Rewrite(); }), 5);
    file.Assign(folder.Path("short"));
    file.Reset(TUntypedFile::Mode::ReadOnly);
    char buffer[8];
    EXPECT_EQ(codeOf([&] { file.BlockRead(buffer, sizeof buffer); }), 100);
    file.Close();
#ifndef _WIN32
    file.Assign("/dev/full");
    file.Rewrite();
    EXPECT_EQ(codeOf([&] { file.BlockWrite("x", 1); }), 101);
    file.Close();
#endif
}
