#include "composer.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "structuredump.h"
#include "support.h"
#include "tablefile.h"
#include "textfile.h"
#include "lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
// arguments (as the shell reads them).
CliRun Cli(const ScratchFolder& folder, const std::string& arguments, const std::string& prefix = "")
{
    const std::string errPath = folder.Path("stderr");
    const std::string command = "cd '" + folder.Root().string() + "' && " + prefix + "'" + KORVANE_CLI + "' " +
                                arguments + " 2>'" + errPath + "'";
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

// Runs korvane-cli with its standard output and error on a pseudo-terminal
// in raw mode, so that what it writes arrives byte for byte.
CliRun CliOnTerminal(const ScratchFolder& folder, std::vector<std::string> arguments)
{
    termios raw{};
    ::cfmakeraw(&raw);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, &raw, nullptr);
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(KORVANE_CLI)};
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::chdir(folder.Root().c_str()) == 0)
            ::execv(KORVANE_CLI, argv.data());
        ::_exit(127);
    }
    CliRun run{-1, "", ""};
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<std::size_t>(got));
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Said(const std::string& path, const std::string& message)
{
    return "korvane-cli: " + path + ": " + message + "\n";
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
    std::string expected, expectedLf;
    for (const auto& [value, name] : entries) {
        expected += korvane::DefLine(name, value) + "\r\n";
        expectedLf += korvane::DefLine(name, value) + "\n";
    }
    const CliRun load = Cli(folder, "load '" + folder.Path("e.hp") + "'");
    EXPECT_EQ(load.status, 0);
    EXPECT_EQ(load.out, expected);
    EXPECT_EQ(Cli(folder, "load '" + folder.Path("e.hp") + "' '" + folder.Path("e.txt") + "'").status, 0);
    EXPECT_EQ(ReadFile(folder.Path("e.txt")), expected);
    EXPECT_EQ(Cli(folder, "load --lf e.hp").out, expectedLf);

    const CliRun dump = Cli(folder, "dump '" + folder.Path("e.hp") + "'");
    EXPECT_EQ(dump.status, 0);
    const platform::TStringList listing = korvane::ReadStructure(folder.Path("e.hp"));
    std::string lines;
    for (int i = 0; i < listing.Count(); ++i)
        lines += listing.Strings(i) + "\n";
    EXPECT_EQ(dump.out, lines);

    const CliRun check = Cli(folder, "check e.hp '" + example + "'");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out + check.err, "");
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
    EXPECT_EQ(Cli(folder, "check - < t.hp").status, 0);
}

TEST(CommandLine, VerbosePrintsWhatTheCompositionReturned)
{
    ScratchFolder folder;
    WriteFile(folder.Path("two.txt"), "=B EQU #2\n=A EQU #1\n");
    for (const char* output : {"two.hp", "-"}) {
        const CliRun run = Cli(folder, std::string("convert -v two.txt ") + output);
        EXPECT_EQ(run.status, 0);
        // A is in bucket 13, B in bucket 22; T = 593 + 2 * 17 + 2 * 2.
        EXPECT_EQ(run.err,
                  "entries: 2\nnibbles: 631\nbytes: 324\nbuckets:"
                  " 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0"
                  " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n")
            << output;
    }
    EXPECT_EQ(ReadFile(folder.Path("two.hp")).size(), 324u);
}

// The faults a read or a write meets, through every command: each names its
// file and says what is wrong with it, and no file is touched.
TEST(CommandLine, ErrorsNameTheFileAndTheRealCause)
{
    ScratchFolder folder;
    WriteFile(folder.Path("big.txt"), "* values\n=A EQU #1\n\n* next\n=B EQU #123456\n");
    WriteFile(folder.Path("one.txt"), "=A EQU #1\n");
    WriteFile(folder.Path("old.hp"), "old table");
    WriteFile(folder.Path("one.hp"), testing_support::TableFrom({"=A EQU #1"}));
    WriteFile(folder.Path("junk.hp"), "not a table at all");
    WriteFile(folder.Path("huge.hp"), testing_support::TableFrom({"=A EQU #1"}) + std::string(70000, 'x'));
    WriteFile(folder.Path("locked.hp"), testing_support::TableFrom({"=A EQU #1"}));
    ::chmod(folder.Path("locked.hp").c_str(), 0);
    std::filesystem::create_directory(folder.Path("dir"));
    std::filesystem::create_directory(folder.Path("shut"));
    ::chmod(folder.Path("shut").c_str(), 0555);
    // Root may read anything, so permission cases run as nobody then.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

    const std::string notATable = "N'est pas une table de définitions valide.";
    struct Case { std::string arguments; std::string message; std::string prefix = ""; };
    const Case cases[] = {
        {"convert big.txt old.hp", Said("big.txt", "Ligne 5 : la valeur #123456 dépasse #FFFFF.")},
        {"convert - old.hp < big.txt", Said("-", "Ligne 5 : la valeur #123456 dépasse #FFFFF.")},
        {"convert missing.txt old.hp", Said("missing.txt", "Fichier introuvable.")},
        {"convert nowhere/t.txt old.hp", Said("nowhere/t.txt", "Dossier introuvable.")},
        {"convert one.txt/t.txt old.hp", Said("one.txt/t.txt", "Dossier introuvable.")},
        {"convert dir old.hp", Said("dir", "Est un dossier, pas un fichier.")},
        {"convert one.txt nowhere/t.hp", Said("nowhere/t.hp", "Dossier introuvable.")},
        {"convert one.txt dir", Said("dir", "Est un dossier, pas un fichier.")},
        {"load missing.hp", Said("missing.hp", "Fichier introuvable.")},
        {"load nowhere/t.hp", Said("nowhere/t.hp", "Dossier introuvable.")},
        {"load dir", Said("dir", "Est un dossier, pas un fichier.")},
        {"load junk.hp", Said("junk.hp", notATable)},
        {"load huge.hp", Said("huge.hp", notATable)},
        {"load - < huge.hp", Said("-", notATable)},
        {"load one.hp dir", Said("dir", "Est un dossier, pas un fichier.")},
        {"load one.hp nowhere/t.txt", Said("nowhere/t.txt", "Dossier introuvable.")},
        {"dump junk.hp", Said("junk.hp", notATable)},
        {"dump missing.hp", Said("missing.hp", "Fichier introuvable.")},
        {"check missing.hp", Said("missing.hp", "Fichier introuvable.")},
        {"check dir", Said("dir", "Est un dossier, pas un fichier.")},
        {"find junk.hp A", Said("junk.hp", notATable)},
        {"find one.hp ZZ", Said("one.hp", "ZZ: Aucune entrée de ce nom.")},
        {"find --value '#99' one.hp", Said("one.hp", "#99: Aucune entrée de cette valeur.")},
        {"convert \"$(printf 'a\\033]0;x\\007.txt')\" old.hp", Said("a\\x1B]0;x\\x07.txt", "Fichier introuvable.")},
        {"find one.hp \"$(printf '\\033[2J')\"", Said("one.hp", "\\x1B[2J: Aucune entrée de ce nom.")},
        {"load locked.hp", Said("locked.hp", "Accès au fichier refusé."), asUser},
        {"convert one.txt shut/t.hp", Said("shut/t.hp", "Accès au dossier refusé."), asUser},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments, c.prefix);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    EXPECT_EQ(ReadFile(folder.Path("old.hp")), "old table");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("shut/t.hp")));
}

TEST(CommandLine, UsageErrorsSayWhatAndTheNearestName)
{
    ScratchFolder folder;
    struct Case { const char* arguments; const char* first; };
    const Case cases[] = {
        {"", "korvane-cli: a command is required: convert, load, dump, check or find"},
        {"frob", "korvane-cli: unknown command 'frob'; did you mean 'find'?"},
        {"lode t.hp", "korvane-cli: unknown command 'lode'; did you mean 'load'?"},
        {"--verbose", "korvane-cli: unknown option '--verbose'; did you mean '--version'?"},
        {"convert onlyone", "korvane-cli: convert: missing arguments; usage: korvane-cli convert [-v] TEXT TABLE"},
        {"load a b c", "korvane-cli: load: too many arguments; usage: korvane-cli load [--lf] TABLE [TEXT]"},
        {"convert -x a b", "korvane-cli: convert: unknown option '-x'; did you mean '-v'?"},
        {"load --ft t.hp", "korvane-cli: load: unknown option '--ft'; did you mean '--lf'?"},
        {"find t.hp", "korvane-cli: find: give NAME... or --value '#HEX'; usage: korvane-cli find TABLE NAME... | "
                      "find --value '#HEX' TABLE"},
        {"find --value zz t.hp", "korvane-cli: find: 'zz' is not a hexadecimal value such as '#2C5'"},
        {"find --value 1 t.hp A", "korvane-cli: find: --value takes the TABLE alone; usage: korvane-cli find "
                                  "--value '#HEX' TABLE"},
        {"check", "korvane-cli: check: missing arguments; usage: korvane-cli check FILE..."},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    const CliRun version = Cli(folder, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("korvane-cli"), std::string::npos);
}

TEST(CommandLine, HelpIsASynopsisAndDoubleDashEndsOptions)
{
    ScratchFolder folder;
    for (const char* arguments : {"--help", "-h", "convert --help", "find t.hp -h"}) {
        const CliRun help = Cli(folder, arguments);
        EXPECT_EQ(help.status, 0) << arguments;
        for (const char* line : {"usage: korvane-cli convert [-v] TEXT TABLE\n", "korvane-cli load [--lf] TABLE [TEXT]\n",
                                 "korvane-cli dump TABLE\n", "korvane-cli check FILE...\n",
                                 "korvane-cli find TABLE NAME...\n", "korvane-cli find --value '#HEX' TABLE\n"})
            EXPECT_NE(help.out.find(line), std::string::npos) << line;
        EXPECT_EQ(help.out.find("REQUIRED"), std::string::npos);
    }

    WriteFile(folder.Path("-dash.txt"), "=D EQU #4\n");
    EXPECT_EQ(Cli(folder, "convert -v -- -dash.txt -v").status, 0);
    EXPECT_EQ(ReadFile(folder.Path("-v")), testing_support::TableFrom({"=D EQU #4"}));
    EXPECT_EQ(Cli(folder, "find -- -v D").out, "=D\tEQU #00004 *\n");
}

TEST(CommandLine, GuardRailsRefuseAndWriteNothing)
{
    ScratchFolder folder;
    const std::string table = testing_support::TableFrom({"=A EQU #1"});
    WriteFile(folder.Path("t.hp"), table);
    WriteFile(folder.Path("other.hp"), table);
    WriteFile(folder.Path("t.txt"), "=B EQU #2\n");
    struct Case { std::string arguments; std::string message; };
    const Case cases[] = {
        {"convert t.hp out.hp", Said("t.hp", "Est une table, pas un texte de définitions (load la lit).")},
        {"convert - out.hp < t.hp", Said("-", "Est une table, pas un texte de définitions (load la lit).")},
        {"load t.hp other.hp", Said("other.hp", "Est une table : load n'écrit pas de texte par-dessus.")},
        {"convert t.txt t.txt", Said("t.txt", "Est aussi le fichier lu : rien n'est écrit.")},
        {"convert - t.txt < t.txt", Said("t.txt", "Est aussi le fichier lu : rien n'est écrit.")},
        {"load t.hp t.hp", Said("t.hp", "Est aussi le fichier lu : rien n'est écrit.")},
        {"load t.hp ./t.hp", Said("./t.hp", "Est aussi le fichier lu : rien n'est écrit.")},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
    }
    EXPECT_EQ(ReadFile(folder.Path("t.hp")), table);
    EXPECT_EQ(ReadFile(folder.Path("other.hp")), table);
    EXPECT_EQ(ReadFile(folder.Path("t.txt")), "=B EQU #2\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.hp")));

    // A text with no definition line still gives the empty table, as the window would.
    WriteFile(folder.Path("none.txt"), "* only comments\n");
    const CliRun empty = Cli(folder, "convert none.txt empty.hp");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, Said("none.txt", "Avertissement : aucune ligne de définition, la table écrite est vide"));
    EXPECT_EQ(ReadFile(folder.Path("empty.hp")), testing_support::TableFrom({}));
}

TEST(CommandLine, NoSilentChanges)
{
    ScratchFolder folder;
    // A line cut at 4096 characters loses its end, and says so with its line.
    const std::string longLine = "=LONG" + std::string(5000, ' ') + "EQU #12345 *";
    WriteFile(folder.Path("long.txt"), "* c\n=A EQU #1\r\n" + longLine + "\n=" + std::string(4200, 'N') + "\n");
    const CliRun cut = Cli(folder, "convert long.txt long.hp");
    EXPECT_EQ(cut.status, 1);  // the name of line 4 is too long for the format
    EXPECT_EQ(cut.err, "korvane-cli: long.txt:3: Avertissement : ligne coupée à 4096 caractères\n"
                       "korvane-cli: long.txt:4: Avertissement : ligne coupée à 4096 caractères\n" +
                           Said("long.txt", "Ligne 4 : le nom dépasse 255 caractères (4095)"));
    WriteFile(folder.Path("long.txt"), "=A EQU #1\n" + longLine + "\n");
    const CliRun kept = Cli(folder, "convert long.txt long.hp");
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.err, "korvane-cli: long.txt:2: Avertissement : ligne coupée à 4096 caractères\n");
    platform::TStringList cutLines = testing_support::Lines({"=A EQU #1"});
    cutLines.Append(longLine.substr(0, 4096));
    EXPECT_EQ(ReadFile(folder.Path("long.hp")), korvane::ComposeTable(cutLines).bytes);

    // A byte-order mark hides no definition.
    WriteFile(folder.Path("bom.txt"), "\xEF\xBB\xBF=A EQU #1\r\n=B EQU #2\r\n");
    EXPECT_EQ(Cli(folder, "convert bom.txt -").out, testing_support::TableFrom({"=A EQU #1", "=B EQU #2"}));
}

TEST(CommandLine, EndlessInputIsRefusedOrEndsAtItsFirstNul)
{
    ScratchFolder folder;
    const CliRun zero = Cli(folder, "convert - zero.hp < /dev/zero");
    EXPECT_EQ(zero.status, 0);
    EXPECT_EQ(zero.err, Said("-", "Avertissement : aucune ligne de définition, la table écrite est vide"));
    EXPECT_EQ(ReadFile(folder.Path("zero.hp")), testing_support::TableFrom({}));
    // Each line adds 17 + 2 * 8 nibbles: the 3954th takes the table past 131071.
    const CliRun endless = Cli(folder, "convert - endless.hp", "yes '=ABCDEFGH EQU #1 *' | ");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.err, Said("-", "Ligne 3954 : la table dépasse 131071 quartets."));
    for (const char* command : {"load -", "dump -", "find - A"}) {
        const CliRun run = Cli(folder, std::string(command) + " < /dev/zero");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, Said("-", "N'est pas une table de définitions valide.")) << command;
    }
    // An empty text, which holds no definition line.
    const CliRun check = Cli(folder, "check - < /dev/zero");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "-: aucune ligne de définition : aucune ligne ne commence par « = »\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("endless.hp")));
}

TEST(CommandLine, CheckReportsEachFindingWithItsPlace)
{
    ScratchFolder folder;
    const std::string table = testing_support::TableFrom({"=B EQU #2", "=A EQU #1"});
    WriteFile(folder.Path("good.hp"), table);
    WriteFile(folder.Path("good.txt"), "* c\n=A\tEQU #1 *\n");
    std::string bad = table;
    bad[8 + 5] = static_cast<char>(bad[8 + 5] ^ 0x01);  // the marker digit, nibble 10, becomes 3
    WriteFile(folder.Path("bad.hp"), bad);
    WriteFile(folder.Path("bad.txt"), "=A\tEQU #1\n\n=A\tEQU #2\n");

    const CliRun good = Cli(folder, "check good.hp good.txt");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out + good.err, "");
    const CliRun bad2 = Cli(folder, "check bad.hp good.hp bad.txt missing.txt");
    EXPECT_EQ(bad2.status, 1);
    EXPECT_EQ(bad2.out.substr(0, bad2.out.find('\n') + 1),
              "bad.hp: nibble 10: le marqueur est 3 au lieu de 2\n");
    EXPECT_NE(bad2.out.find("bad.txt:3: le nom A est déjà défini ligne 1\n"), std::string::npos) << bad2.out;
    EXPECT_EQ(bad2.out.find("good"), std::string::npos);
    EXPECT_EQ(bad2.err, Said("missing.txt", "Fichier introuvable."));
}

TEST(CommandLine, CheckReadsALongTextWholeWhateverItComesThrough)
{
    // Longer than the largest table file, so the first read stops inside
    // the text: nothing after that point may be lost or read twice.
    ScratchFolder folder;
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "=N" + std::to_string(i) + "\tEQU #" + std::to_string(i) + " *\n";
    text += "=N1\tEQU #1 *\n";
    ASSERT_GT(text.size(), 65545u);
    WriteFile(folder.Path("long.txt"), text);
    ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0600), 0);
    const std::string finding = ":4001: le nom N1 est déjà défini ligne 2\n";
    struct Case { std::string arguments; std::string out; std::string err; };
    const Case cases[] = {
        {"check long.txt", "long.txt" + finding, ""},
        {"check - < long.txt", "-" + finding, ""},
        {"--version >/dev/null; cat long.txt | '" KORVANE_CLI "' check -", "-" + finding, ""},
        {"check /dev/fd/3 3< long.txt", "/dev/fd/3" + finding, ""},
        {"--version >/dev/null; cat long.txt > fifo & '" KORVANE_CLI "' check fifo", "",
         "Texte trop long pour être vérifié depuis un tube ou un périphérique : donnez le fichier, ou passez-le "
         "sur l'entrée standard."},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << c.arguments;
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST(CommandLine, FindPrintsEveryEntryOfANameOrValue)
{
    ScratchFolder folder;
    WriteFile(folder.Path("t.hp"),
              testing_support::TableFrom({"=DUP EQU #2C5", "=SWAP EQU #3", "=DUP EQU #7", "=ALSO EQU #3"}));
    const CliRun byName = Cli(folder, "find t.hp DUP SWAP");
    EXPECT_EQ(byName.status, 0);
    EXPECT_EQ(byName.out, "=DUP\tEQU #00007 *\n=DUP\tEQU #002C5 *\n=SWAP\tEQU #00003 *\n");  // bucket order
    const CliRun byValue = Cli(folder, "find --value '#3' t.hp");
    EXPECT_EQ(byValue.out, "=ALSO\tEQU #00003 *\n=SWAP\tEQU #00003 *\n");
    EXPECT_EQ(Cli(folder, "find t.hp --value 2c5").out, "=DUP\tEQU #002C5 *\n");
    const CliRun some = Cli(folder, "find t.hp NONE SWAP");
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.out, "=SWAP\tEQU #00003 *\n");
    EXPECT_EQ(some.err, Said("t.hp", "NONE: Aucune entrée de ce nom."));
}

// A name that would retitle or clear the terminal is shown escaped there,
// and written as it is to a file or a pipe.
TEST(CommandLine, TerminalsShowControlBytesEscaped)
{
    ScratchFolder folder;
    const std::string name = "\x1B]0;pwned\x07\x9B" "2J\x7F\tX";
    WriteFile(folder.Path("t.hp"), korvane::ComposeTable(testing_support::Lines({"=" + name + " EQU #1"})).bytes);
    const std::string shown = "\\x1B]0;pwned\\x07\\x9B2J\\x7F";  // up to the TAB, which ends the name
    const std::string raw = name.substr(0, name.find('\t'));

    const CliRun load = CliOnTerminal(folder, {"load", "t.hp"});
    EXPECT_EQ(load.status, 0);
    EXPECT_EQ(load.out, "=" + shown + "\tEQU #00001 *\r\n");
    EXPECT_EQ(CliOnTerminal(folder, {"find", "t.hp", raw}).out,
              "=" + shown + "\tEQU #00001 *\n");
    const CliRun dump = CliOnTerminal(folder, {"dump", "t.hp"});
    EXPECT_NE(dump.out.find("\n00001 " + shown + "\n"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find('\x1B'), std::string::npos);

    // To a pipe the bytes stay exact.
    EXPECT_EQ(Cli(folder, "load t.hp").out, "=" + raw + "\tEQU #00001 *\r\n");

    // No table goes to a terminal, and an error shows the path escaped.
    WriteFile(folder.Path("t.txt"), "=A EQU #1\n");
    const CliRun binary = CliOnTerminal(folder, {"convert", "t.txt", "-"});
    EXPECT_EQ(binary.status, 1);
    EXPECT_EQ(binary.out, "korvane-cli: -: La sortie standard est un terminal : une table binaire n'y est pas "
                          "écrite.\n");
    EXPECT_EQ(CliOnTerminal(folder, {"load", "\x1B[2J.hp"}).out, Said("\\x1B[2J.hp", "Fichier introuvable."));
}
