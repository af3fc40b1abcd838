#include "composer.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "structuredump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

using testing_support::ReadFile;
using testing_support::ScratchFolder;
using testing_support::WriteFile;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs korvane-cli through the shell, in the scratch folder, with the given
// arguments.
CliRun Cli(const ScratchFolder& folder, const std::string& arguments)
{
    const std::string errPath = folder.Path("stderr");
    const std::string command = "cd '" + folder.Root().string() + "' && '" + KORVANE_CLI + "' " + arguments +
                                " 2>'" + errPath + "'";
    CliRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errPath);
    std::remove(errPath.c_str());
    return run;
}

}  // namespace

TEST(CommandLine, ConvertsTheShippedExampleAndLoadsItBack)
{
    ScratchFolder folder;
    const std::string example = std::string(KORVANE_EXAMPLES) + "/entries.txt";
    const CliRun convert = Cli(folder, "convert '" + example + "' '" + folder.Path("e.hp") + "'");
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(convert.out + convert.err, "");  // silent on success

    const platform::TStringList kept = korvane::ReadDefinitionFile(example);
    ASSERT_GT(kept.Count(), 20);
    EXPECT_EQ(ReadFile(folder.Path("e.hp")), korvane::ComposeTable(kept).bytes);

    // Loading gives each entry once, as a composed line, in value order.
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (int i = 0; i < kept.Count(); ++i)
        entries.emplace_back(korvane::DefValue(kept.Strings(i)), korvane::DefName(kept.Strings(i)));
    std::sort(entries.begin(), entries.end());
    std::string expected;
    for (const auto& [value, name] : entries)
        expected += korvane::DefLine(name, value) + "\r\n";
    const CliRun load = Cli(folder, "load '" + folder.Path("e.hp") + "'");
    EXPECT_EQ(load.status, 0);
    EXPECT_EQ(load.out, expected);
    EXPECT_EQ(Cli(folder, "load '" + folder.Path("e.hp") + "' '" + folder.Path("e.txt") + "'").status, 0);
    EXPECT_EQ(ReadFile(folder.Path("e.txt")), expected);

    const CliRun dump = Cli(folder, "dump '" + folder.Path("e.hp") + "'");
    EXPECT_EQ(dump.status, 0);
    const platform::TStringList listing = korvane::ReadStructure(folder.Path("e.hp"));
    std::string lines;
    for (int i = 0; i < listing.Count(); ++i)
        lines += listing.Strings(i) + "\n";
    EXPECT_EQ(dump.out, lines);
}

TEST(CommandLine, StandardStreamsStandForFiles)
{
    ScratchFolder folder;
    const CliRun convert = Cli(folder, "convert - - <<'EOF'\n=B EQU #2\n* note\n=A EQU #1\nEOF");
    EXPECT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(convert.out, testing_support::TableFrom({"=B EQU #2", "=A EQU #1"}));
    WriteFile(folder.Path("t.hp"), convert.out);
    const CliRun load = Cli(folder, "load - < '" + folder.Path("t.hp") + "'");
    EXPECT_EQ(load.out, "=A\tEQU #00001 *\r\n=B\tEQU #00002 *\r\n");
}

TEST(CommandLine, ReportsFailuresAndTouchesNoFile)
{
    ScratchFolder folder;
    WriteFile(folder.Path("big.txt"), "=A EQU #1\n=B EQU #123456\n");
    WriteFile(folder.Path("one.txt"), "=A EQU #1\n");
    WriteFile(folder.Path("old.hp"), "old table");
    WriteFile(folder.Path("junk.hp"), "not a table at all");
    struct Case { std::string arguments; int status; std::string message; };
    const Case cases[] = {
        {"convert big.txt old.hp", 1, "korvane-cli: Ligne 2 : la valeur #123456 dépasse #FFFFF.\n"},
        {"convert missing.txt old.hp", 1, "korvane-cli: Ne peut ouvrir le fichier missing.txt.\n"},
        {"load missing.hp", 1, "korvane-cli: Fichier introuvable.\n"},
        {"load junk.hp", 1, "korvane-cli: Le fichier junk.hp n'est pas une table de définitions valide.\n"},
        {"dump junk.hp", 1, "korvane-cli: Le fichier junk.hp n'est pas une table de définitions valide.\n"},
        {"convert one.txt nowhere/t.hp", 1, "korvane-cli: Nom de fichier incorrect.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    EXPECT_EQ(ReadFile(folder.Path("old.hp")), "old table");
}

TEST(CommandLine, UsageErrorsExitWithTwo)
{
    ScratchFolder folder;
    for (const char* arguments : {"", "convert onlyone", "frobnicate", "load a b c", "convert -x a b"})
        EXPECT_EQ(Cli(folder, arguments).status, 2) << arguments;
    const CliRun version = Cli(folder, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("korvane-cli"), std::string::npos);
}
