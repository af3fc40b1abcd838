#include "composer.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "structuredump.h"
#include "support.h"
#include "tablefile.h"
#include "textfile.h"
#include "lists.h"
#include "commands.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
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

// In a child process: becomes korvane-cli with these arguments.
[[noreturn]] void ExecCli(std::vector<std::string> arguments)
{
    std::vector<char*> argv{const_cast<char*>(KORVANE_CLI)};
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(KORVANE_CLI, argv.data());
    ::_exit(127);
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
        if (::chdir(folder.Root().c_str()) == 0)
            ExecCli(arguments);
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

// korvane-cli with its standard input and output on pipes of this process.
// Whatever happens in the test, it is ended and waited for when this goes
// out of scope.
class PipedCli {
public:
    explicit PipedCli(std::vector<std::string> arguments)
    {
        std::signal(SIGPIPE, SIG_IGN);  // a child that ends early makes a write fail, not this process
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            for (int fd : {input[0], input[1], output[0], output[1]})
                ::close(fd);
            ExecCli(arguments);
        }
        ::close(input[0]);
        ::close(output[1]);
        in_ = input[1];
        out_ = output[0];
    }
    ~PipedCli()
    {
        if (in_ >= 0)
            ::close(in_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }
    PipedCli(const PipedCli&) = delete;
    PipedCli& operator=(const PipedCli&) = delete;

    bool Send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t put = ::write(in_, bytes.data(), bytes.size());
            if (put <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    }
    // The output up to its first line break; a guard, not a measure, ends
    // the wait for a program that would print nothing before its input ends.
    std::string FirstLine()
    {
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos) {
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, 20000) != 1 || ::read(out_, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// The environment of a test of today's English words, before korvane-cli.
const char* const kEnglish = "LANGUAGE=en ";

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
        const CliRun run = Cli(folder, std::string("convert -v two.txt ") + output, kEnglish);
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
        // Standard output tells the cause a named file would.
        {"load one.hp > /dev/full", Said("-", "Disque plein.")},
        {"load one.hp /dev/full", Said("/dev/full", "Disque plein.")},
        {"convert one.txt - > /dev/full", Said("-", "Disque plein.")},
        {"dump one.hp > /dev/full", Said("-", "Disque plein.")},
        {"load one.hp >&-", Said("-", "Erreur E/S : Mauvais descripteur de fichier.")},
        // The help and the version too: lost, they are no success.
        {"help > /dev/full", Said("-", "Disque plein.")},
        {"help load > /dev/full", Said("-", "Disque plein.")},
        {"load --help > /dev/full", Said("-", "Disque plein.")},
        {"--help > /dev/full", Said("-", "Disque plein.")},
        {"--version > /dev/full", Said("-", "Disque plein.")},
        {"help >&-", Said("-", "Erreur E/S : Mauvais descripteur de fichier.")},
        {"--version >&-", Said("-", "Erreur E/S : Mauvais descripteur de fichier.")},
        // Standard input too: a folder cannot be read.
        {"convert - old.hp < dir", Said("-", "Est un dossier, pas un fichier.")},
        {"check - < dir", Said("-", "Est un dossier, pas un fichier.")},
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
        {"", "korvane-cli: a command is required: convert, load, dump, check, find or info"},
        {"frob", "korvane-cli: unknown command 'frob'; did you mean 'find'?"},
        {"lode t.hp", "korvane-cli: unknown command 'lode'; did you mean 'load'?"},
        {"--verbose", "korvane-cli: unknown option '--verbose'; did you mean '--version'?"},
        {"convert onlyone", "korvane-cli: convert: missing arguments; usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE"},
        {"load a b c", "korvane-cli: load: too many arguments; usage: korvane-cli load [--lf] TABLE [TEXT]"},
        {"convert -x a b", "korvane-cli: convert: unknown option '-x'; did you mean '-v'?"},
        {"load --ft t.hp", "korvane-cli: load: unknown option '--ft'; did you mean '--lf'?"},
        {"find t.hp", "korvane-cli: find: give NAME... or --value '#HEX'; usage: korvane-cli find TABLE NAME... | "
                      "find --value '#HEX' TABLE"},
        {"find --value zz t.hp", "korvane-cli: find: 'zz' is not a hexadecimal value such as '#2C5'"},
        {"find --value 1 t.hp A", "korvane-cli: find: --value takes the TABLE alone; usage: korvane-cli find "
                                  "--value '#HEX' TABLE"},
        {"check", "korvane-cli: check: missing arguments; usage: korvane-cli check FILE..."},
        {"find --value '#1' --value '#2' t.hp", "korvane-cli: find: --value is given more than once"},
        {"find t.hp --value", "korvane-cli: find: --value needs '#HEX' after it"},
        {"load --lf=1 t.hp", "korvane-cli: load: --lf takes no value"},
        {"find -value 1 t.hp", "korvane-cli: find: unknown option '-value'; did you mean '--value'?"},
        {"convert -vx a b", "korvane-cli: convert: unknown option '-x'; did you mean '-v'?"},
        // Where a looser reading would differ: an option taken for an
        // argument, an empty value, faults named by kind rather than in order.
        {"load ---x t.hp", "korvane-cli: load: unknown option '---x'; did you mean '--lf'?"},
        {"dump '-!x' t.hp", "korvane-cli: dump: unknown option '-!x'; did you mean '--help'?"},
        {"load --lf= t.hp", "korvane-cli: load: --lf takes no value"},
        {"find --value= t.hp", "korvane-cli: find: '' is not a hexadecimal value such as '#2C5'"},
        {"convert -vxy a b", "korvane-cli: convert: unknown option '-x'; did you mean '-v'?"},
        {"load --frob --lf=1 t.hp", "korvane-cli: load: unknown option '--frob'; did you mean '--lf'?"},
        {"find --value 1 --frob --value 2 t.hp", "korvane-cli: find: unknown option '--frob'; did you mean '--help'?"},
        {"help lode", "korvane-cli: help: unknown command 'lode'; did you mean 'load'?"},
        {"help load dump", "korvane-cli: help: too many arguments; usage: korvane-cli help [COMMAND]"},
        // After "--", a help option is an argument like any other.
        {"dump -- --help t.hp", "korvane-cli: dump: too many arguments; usage: korvane-cli dump [--fields] TABLE"},
        {"load --frob -- --help", "korvane-cli: load: unknown option '--frob'; did you mean '--lf'?"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments, kEnglish);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    for (const char* arguments : {"--version", "-x --version", "--version --help"}) {
        const CliRun version = Cli(folder, arguments);
        EXPECT_EQ(version.status, 0) << arguments;
        EXPECT_EQ(version.out.rfind("korvane-cli ", 0), 0u) << arguments;
        EXPECT_EQ(version.out.find("usage"), std::string::npos) << arguments;
    }
}

TEST(CommandLine, HelpIsASynopsisAndDoubleDashEndsOptions)
{
    ScratchFolder folder;
    const char* const everyCommand[] = {"usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n",
                                        "       korvane-cli load [--lf] TABLE [TEXT]\n",
                                        "       korvane-cli dump [--fields] TABLE\n",
                                        "       korvane-cli check FILE...\n",
                                        "       korvane-cli find TABLE NAME...\n",
                                        "       korvane-cli find --value '#HEX' TABLE\n",
                                        "       korvane-cli info TABLE...\n",
                                        "       korvane-cli help [COMMAND]\n"};
    for (const char* arguments : {"--help", "-h", "help", "frob --help"}) {
        const CliRun help = Cli(folder, arguments, kEnglish);
        EXPECT_EQ(help.status, 0) << arguments;
        for (const char* line : everyCommand)
            EXPECT_NE(help.out.find(line), std::string::npos) << arguments << ": " << line;
    }
    // One command's help is its synopsis and options alone.
    struct Case { const char* arguments; const char* synopsis; const char* option; };
    const Case cases[] = {
        {"convert --help", "usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n\n", "\n  -v, --verbose   print"},
        {"help convert", "usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n\n", "\n  -v, --verbose   print"},
        {"load -h", "usage: korvane-cli load [--lf] TABLE [TEXT]\n\n", "\n  --lf            end lines"},
        {"find t.hp -h", "usage: korvane-cli find TABLE NAME...\n       korvane-cli find --value '#HEX' TABLE\n\n",
         "\n  --value '#HEX'  look up"},
        {"dump --help", "usage: korvane-cli dump [--fields] TABLE\n\n", "\n  --fields        one line"},
        {"info -h", "usage: korvane-cli info TABLE...\n\n", "\n  -h, --help      print this help\n"},
        {"help help", "usage: korvane-cli help [COMMAND]\n\n", "\n  -h, --help      print this help\n"},
        // A help option wins over a usage error before it, and over being a value.
        {"convert -x --help", "usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n\n", "\n  -v, --verbose   print"},
        {"find --value --help", "usage: korvane-cli find TABLE NAME...\n", "\n  --value '#HEX'  look up"},
        // In a run of short flags, as its other flags are.
        {"convert -vh", "usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n\n", "\n  -v, --verbose   print"},
        {"convert -hq t.txt", "usage: korvane-cli convert [-v] [-q] [--strict] TEXT TABLE\n\n", "\n  -v, --verbose   print"},
    };
    for (const Case& c : cases) {
        const CliRun help = Cli(folder, c.arguments, kEnglish);
        EXPECT_EQ(help.status, 0) << c.arguments;
        EXPECT_EQ(help.out.rfind(c.synopsis, 0), 0u) << c.arguments << ":\n" << help.out;
        EXPECT_NE(help.out.find(c.option), std::string::npos) << c.arguments << ":\n" << help.out;
        EXPECT_EQ(help.out.find("korvane-cli check"), std::string::npos) << c.arguments;
        EXPECT_EQ(help.err, "") << c.arguments;
    }

    WriteFile(folder.Path("-dash.txt"), "=D EQU #4\n");
    EXPECT_EQ(Cli(folder, "convert -v -- -dash.txt -v").status, 0);
    EXPECT_EQ(ReadFile(folder.Path("-v")), testing_support::TableFrom({"=D EQU #4"}));
    EXPECT_EQ(Cli(folder, "find -- -v D").out, "=D\tEQU #00004 *\n");
    // A word is the path it names, brackets and commas too.
    EXPECT_EQ(Cli(folder, "convert -- -dash.txt '[t,u]'").status, 0);
    EXPECT_EQ(Cli(folder, "find '[t,u]' D").out, "=D\tEQU #00004 *\n");
    EXPECT_EQ(Cli(folder, "check '[]'").err.rfind("korvane-cli: []: ", 0), 0u);
}

// Every kind of text korvane-cli says (a file's error, a refusal, check's
// findings, a usage error, the help) in the language the environment asks
// for, with no word of the other language; the written bytes and the exit
// status are the same in both. The environments are whole (env -i), as on a
// machine whose only locale is C.UTF-8: no locale needs to be installed.
TEST(CommandLine, SpeaksTheLanguageTheEnvironmentAsksFor)
{
    ScratchFolder folder;
    WriteFile(folder.Path("big.txt"), "=OK\tEQU #1 *\n=BIG\tEQU #123456 *\n");
    WriteFile(folder.Path("odd.txt"), "=\tEQU #5 *\n=NOHASH\tEQU 5 *\n");
    WriteFile(folder.Path("t.hp"), testing_support::TableFrom({"=A EQU #1", "=B EQU #2"}));
    WriteFile(folder.Path("short.hp"), "HPHP48-S\xEE\xB2");
    struct Family { const char* name; const char* arguments; const char* french; const char* english; };
    const Family families[] = {
        {"file error", "load missing.hp", "korvane-cli: missing.hp: Fichier introuvable.\n",
         "korvane-cli: missing.hp: File not found.\n"},
        {"system error", "load t.hp - >&-", "korvane-cli: -: Erreur E/S : Mauvais descripteur de fichier.\n",
         "korvane-cli: -: I/O error: Bad file descriptor.\n"},
        {"refusal", "convert big.txt big.hp", "korvane-cli: big.txt: Ligne 2 : la valeur #123456 dépasse #FFFFF.\n",
         "korvane-cli: big.txt: Line 2: the value #123456 exceeds #FFFFF.\n"},
        {"text findings", "check odd.txt",
         "odd.txt:1: le nom est vide\nodd.txt:2: pas de « EQU # » : la valeur lue est 0\n",
         "odd.txt:1: the name is empty\nodd.txt:2: no 'EQU #': the value read is 0\n"},
        {"table finding", "check short.hp", "short.hp: quartet 0: l'objet n'a que 4 quartets, moins que ses champs fixes\n",
         "short.hp: nibble 0: the object has only 4 nibbles, fewer than its fixed fields\n"},
        {"warning", "convert odd.txt odd.hp", "korvane-cli: odd.txt:1: Avertissement : le nom est vide\n",
         "korvane-cli: odd.txt:1: Warning: the name is empty\n"},
        {"other kind", "convert --quiet odd.txt big.txt",
         "korvane-cli: big.txt: Est un texte de définitions : aucune table n'est écrite par-dessus.\n",
         "korvane-cli: big.txt: Is a definitions text: no table is written over it.\n"},
        {"find's answer", "find t.hp NOPE", "korvane-cli: t.hp: NOPE: Aucune entrée de ce nom.\n",
         "korvane-cli: t.hp: NOPE: No entry of that name.\n"},
        {"usage error", "load --lf=1 t.hp",
         "korvane-cli: load: --lf ne prend pas de valeur\nEssayez « korvane-cli --help ».\n",
         "korvane-cli: load: --lf takes no value\nTry 'korvane-cli --help'.\n"},
        // A table's figures and fields: the digits and names alike, their words not.
        {"figures", "info t.hp", "entrées : 2\nquartets : 631\noctets : 324\nseaux :",
         "entries: 2\nnibbles: 631\nbytes: 324\nbuckets:"},
        {"fields", "dump --fields t.hp", "\tprologue\t#02BEE\n5\t27200\ttaille\t626\n10\t2\tmarqueur\t2\n",
         "\tprolog\t#02BEE\n5\t27200\tsize\t626\n10\t2\tmarker\t2\n"},
        {"value error", "find --value '#XYZ' t.hp",
         "korvane-cli: find: « #XYZ » n'est pas une valeur hexadécimale telle que « #2C5 »\n",
         "korvane-cli: find: '#XYZ' is not a hexadecimal value such as '#2C5'\n"},
        {"help", "help load",
         "usage : korvane-cli load [--lf] TABLE [TEXTE]\n\n"
         "  load      écrit en lignes de définition les entrées de TABLE, par valeur\n",
         "usage: korvane-cli load [--lf] TABLE [TEXT]\n\n"
         "  load      write the entries of TABLE as definition lines, in value order\n"},
    };
    // Words of one language that the other's texts never hold.
    const std::vector<const char*> frenchWords = {"Fichier", "Ligne", "valeur", "dépasse", "le nom", "quartet", "écrit",
                                       "termine", "affiche", "Avertissement", "Aucune", "Essayez", "par-dessus",
                                       "entrées", "enregistrement", "seau"};
    const std::vector<const char*> englishWords = {"File", "Line", "value", "exceeds", "the name", "nibble", "write",
                                        "print", "usage:", "Warning", "No entry", "Try", "written over",
                                        "entries", "record", "slot", "bucket"};
    const std::vector<const char*> frenchEnvironments = {"", "LANG=C", "LANG=POSIX", "LC_ALL=fr_FR.UTF-8",
                                              "LANG=fr_CA.UTF-8", "LANGUAGE=fr LANG=en_US.UTF-8"};
    const std::vector<const char*> englishEnvironments = {"LANG=en_US.UTF-8", "LANGUAGE=en", "LANG=C LANGUAGE=en",
                                               "LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8 LANGUAGE=en_GB:fr"};
    for (const Family& f : families) {
        const CliRun model = Cli(folder, f.arguments, "env -i ");
        for (const bool english : {false, true}) {
            for (const char* environment : english ? englishEnvironments : frenchEnvironments) {
                const CliRun run = Cli(folder, f.arguments, "env -i " + std::string(environment) + " ");
                const std::string said = run.out + run.err;
                const std::string what = std::string(f.name) + " under '" + environment + "'";
                EXPECT_NE(said.find(english ? f.english : f.french), std::string::npos) << what << ":\n" << said;
                for (const char* word : english ? frenchWords : englishWords)
                    EXPECT_EQ(said.find(word), std::string::npos) << what << " says '" << word << "':\n" << said;
                EXPECT_EQ(run.status, model.status) << what;
            }
        }
    }
    // What is written is the same bytes in every language.
    for (const char* arguments : {"load t.hp", "dump t.hp", "find t.hp A B"}) {
        const CliRun french = Cli(folder, arguments, "env -i ");
        const CliRun english = Cli(folder, arguments, "env -i LANG=en_US.UTF-8 ");
        EXPECT_EQ(english.out, french.out) << arguments;
        EXPECT_EQ(english.status, french.status) << arguments;
    }
    for (const char* language : {"", "LANGUAGE=en "}) {
        EXPECT_EQ(Cli(folder, std::string("convert big.txt big.hp"), std::string("env -i ") + language).status, 1);
        EXPECT_EQ(Cli(folder, "convert odd.txt odd-" + std::string(*language ? "en" : "fr") + ".hp",
                      std::string("env -i ") + language).status, 0);
    }
    EXPECT_EQ(ReadFile(folder.Path("odd-en.hp")), ReadFile(folder.Path("odd-fr.hp")));
}

// The words korvane-cli's help lists: its commands (for no command), or a
// command's option spellings.
std::set<std::string> Listed(const ScratchFolder& folder, const std::string& command)
{
    std::set<std::string> words;
    std::istringstream help(Cli(folder, "help " + command).out);
    for (std::string line; std::getline(help, line);) {
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            continue;
        const std::string label = line.substr(2, line.find("  ", 2) - 2);
        if (command.empty() && label[0] != '-') {
            words.insert(label);
        } else if (!command.empty() && label[0] == '-') {
            std::istringstream spellings(label);
            for (std::string word; spellings >> word;)
                if (word[0] == '-')
                    words.insert(word.substr(0, word.find(',')));
        }
    }
    return words;
}

// What the bash completion offers for the words typed, the last one being
// completed, in the folder named where (an empty one, where no file name is
// offered, unless told).
std::set<std::string> Offered(const ScratchFolder& folder, const std::vector<std::string>& typed,
                              const std::string& where = "empty")
{
    std::string words = "korvane-cli";
    for (const std::string& w : typed)
        words += " '" + w + "'";
    const std::string script = folder.Path("complete.sh");
    WriteFile(script, "source '" KORVANE_COMPLETION "'\nCOMP_WORDS=(" + words +
                          ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_korvane_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n");
    std::filesystem::create_directories(folder.Path(where));
    FILE* pipe = ::popen(("cd '" + folder.Path(where) + "' && bash ../complete.sh 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    ::pclose(pipe);
    std::remove(script.c_str());
    std::set<std::string> offered;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            offered.insert(line);
    return offered;
}

// The manual spells a dash as "\-".
std::string Roff(const std::string& word)
{
    std::string out;
    for (const char c : word)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The bash completion and the manual pages, English and French, hold what
// the table of commands holds, as the help lists it: every command and each
// command's options.
TEST(CommandLine, CompletionAndManualHoldWhatTheHelpLists)
{
    ScratchFolder folder;
    const std::vector<std::string> manuals = {ReadFile(KORVANE_MANUAL), ReadFile(KORVANE_MANUAL_FR)};
    for (const std::string& manual : manuals) {
        ASSERT_FALSE(manual.empty());
        // A TAB would show as blanks: the manual writes it out.
        EXPECT_EQ(manual.find('\t'), std::string::npos);
    }
    std::set<std::string> commands = Listed(folder, "");
    ASSERT_TRUE(commands.count("convert") && commands.count("help")) << commands.size();
    EXPECT_EQ(Offered(folder, {"help", ""}), commands);
    commands.insert({"--help", "--version"});
    EXPECT_EQ(Offered(folder, {""}), commands);
    for (const std::string& command : Listed(folder, "")) {
        const std::set<std::string> options = Listed(folder, command);
        EXPECT_TRUE(options.count("--help") && options.count("--")) << command;
        EXPECT_EQ(Offered(folder, {command, "-"}), options) << command;
        for (const std::string& manual : manuals) {
            EXPECT_NE(manual.find(".B korvane-cli " + command), std::string::npos) << command;
            for (const std::string& option : options)
                EXPECT_NE(manual.find(Roff(option)), std::string::npos) << command << ' ' << option;
        }
    }
}

// File names are offered as they stand: a blank splits none, a bracket is
// no pattern, and after "--" a name may begin with "-".
TEST(CommandLine, CompletionOffersFileNamesAsTheyStand)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder.Path("files"));
    for (const char* name : {"my file.txt", "[ab].hp", "a.hp", "b.hp", "-dash.txt"})
        WriteFile(folder.Path(std::string("files/") + name), "");
    struct Case { std::vector<std::string> typed; std::set<std::string> offered; };
    const Case cases[] = {
        {{"convert", "my"}, {"my file.txt"}},
        {{"load", "["}, {"[ab].hp"}},
        {{"convert", "--", "-d"}, {"-dash.txt"}},
        {{"check", "a.hp", "--", "-"}, {"-dash.txt"}},
        {{"convert", "-"}, {"-v", "--verbose", "-q", "--quiet", "--strict", "-h", "--help", "--"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Offered(folder, c.typed, "files"), c.offered) << c.typed.back();
}

TEST(CommandLine, GuardRailsRefuseAndWriteNothing)
{
    ScratchFolder folder;
    const std::string table = testing_support::TableFrom({"=A EQU #1"});
    WriteFile(folder.Path("t.hp"), table);
    WriteFile(folder.Path("other.hp"), table);
    WriteFile(folder.Path("t.txt"), "=B EQU #2\n");
    WriteFile(folder.Path("notes.txt"), "=N EQU #3\n");
    struct Case { std::string arguments; std::string message; };
    const Case cases[] = {
        {"convert t.hp out.hp", Said("t.hp", "Est une table, pas un texte de définitions (load la lit).")},
        {"convert - out.hp < t.hp", Said("-", "Est une table, pas un texte de définitions (load la lit).")},
        {"load t.hp other.hp", Said("other.hp", "Est une table : aucun texte n'est écrit par-dessus.")},
        {"convert t.txt t.txt", Said("t.txt", "Est aussi le fichier lu : rien n'est écrit.")},
        {"convert - t.txt < t.txt", Said("t.txt", "Est aussi le fichier lu : rien n'est écrit.")},
        {"load t.hp t.hp", Said("t.hp", "Est aussi le fichier lu : rien n'est écrit.")},
        {"load t.hp ./t.hp", Said("./t.hp", "Est aussi le fichier lu : rien n'est écrit.")},
        // Standard output is the file it was sent to, whatever its spelling.
        {"load t.hp - >> other.hp", Said("-", "Est une table : aucun texte n'est écrit par-dessus.")},
        {"load t.hp - 1<> other.hp", Said("-", "Est une table : aucun texte n'est écrit par-dessus.")},
        {"load t.hp - >> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"load t.hp /dev/stdout >> other.hp", Said("/dev/stdout", "Est une table : aucun texte n'est écrit par-dessus.")},
        {"convert t.txt - >> notes.txt", Said("-", "Est un texte de définitions : aucune table n'est écrite par-dessus.")},
        // Nor does a command that reads a file write its answers into it.
        {"dump t.hp >> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"dump --fields t.hp 1<> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"info other.hp t.hp >> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"find t.hp A >> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"check t.txt >> t.txt", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
        {"check - < t.hp >> t.hp", Said("-", "Est aussi le fichier lu : rien n'est écrit.")},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
    }
    EXPECT_EQ(ReadFile(folder.Path("t.hp")), table);
    EXPECT_EQ(ReadFile(folder.Path("other.hp")), table);
    EXPECT_EQ(ReadFile(folder.Path("t.txt")), "=B EQU #2\n");
    EXPECT_EQ(ReadFile(folder.Path("notes.txt")), "=N EQU #3\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.hp")));

    // No save writes a table over a definitions text, the user's source, nor
    // a text over a table; what is neither is replaced as any file is.
    struct Over { std::string earlier; bool refused; };
    const Over overs[] = {
        {"* notes\n  =INDENTED EQU #1\n=B EQU #2\n", true},
        {"=B EQU #2", true},
        {"* notes with no definition\n", false},
        {std::string("=B EQU #2\n\0binary", 18), false},
        {"", false},
        // Looked at a piece at a time: what decides may stand past the first.
        {"* " + std::string(20000, 'c') + "\n=B EQU #2\n", true},
        {std::string(16383, 'c') + "\n=B EQU #2\n", true},
        {std::string(16383, 'c') + "\r\n=B EQU #2\n", true},
        {std::string(16384, 'c') + "=B EQU #2\n", false},
        {std::string(32768, 'c') + "=B EQU #2\n", false},
        {"=B EQU #2\n" + std::string(20000, 'c') + std::string(1, '\0'), false},
        // Indented, as convert warns of them: still the user's definitions.
        {"  =INDENTED EQU #1\n", true},
        {"\t=INDENTED EQU #1\n", true},
        {std::string(16381, 'c') + "\n    =B EQU #2\n", true},
        {"  * =NOT A DEFINITION\n", false},
        // As convert reads it: a byte order mark before the first line.
        {"\xEF\xBB\xBF=B EQU #2\r\n", true},
        {"\xEF\xBB\xBF* notes\n", false},
        // However far its first definition stands.
        {std::string(3 << 20, '\n') + "=B EQU #2\n", true},
    };
    // Each earlier file in target's place, then the save: refused, or done.
    const auto saveOver = [&](const std::string& command, const std::string& target, const std::string& refusal,
                              const auto& earlierFiles) {
        for (const Over& o : earlierFiles) {
            WriteFile(folder.Path(target), o.earlier);
            const CliRun run = Cli(folder, command + " " + target);
            EXPECT_EQ(run.status, o.refused ? 1 : 0) << o.earlier.substr(0, 40);
            EXPECT_EQ(run.err, o.refused ? Said(target, refusal) : "") << o.earlier.substr(0, 40);
            EXPECT_EQ(ReadFile(folder.Path(target)) == o.earlier, o.refused) << o.earlier.substr(0, 40);
        }
    };
    saveOver("convert t.txt", "old.txt", "Est un texte de définitions : aucune table n'est écrite par-dessus.", overs);
    WriteFile(folder.Path("old.txt"), "* notes\n");
    EXPECT_EQ(Cli(folder, "load t.hp old.txt").status, 0);  // a text over a text
    // A text refuses only a table's place, which its first seven bytes tell.
    const Over tables[] = {
        {"HPHP48-", true},
        {"HPHP48-E" + std::string(20000, '\0'), true},
        {"HPHP48", false},
        {"HPHP4", false},
        {"=B EQU #2\nHPHP48-S", false},
        {std::string("\0binary", 7), false},
    };
    saveOver("load t.hp", "old.hp", "Est une table : aucun texte n'est écrit par-dessus.", tables);

    // A text with no definition line still gives the empty table, as the window would.
    WriteFile(folder.Path("none.txt"), "* only comments\n");
    const CliRun empty = Cli(folder, "convert none.txt empty.hp");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, Said("none.txt", "Avertissement : aucune ligne de définition, la table écrite est vide"));
    EXPECT_EQ(ReadFile(folder.Path("empty.hp")), testing_support::TableFrom({}));
}

// What a save would replace is looked at once its input is read, through
// the save's own open: a file that comes to the name meanwhile, the user's
// source or a table, is met there and refused.
TEST(CommandLine, TheFileInTheWayIsLookedAtOnceTheInputIsRead)
{
    ScratchFolder folder;
    const std::string table = testing_support::TableFrom({"=A EQU #1"});
    const std::string text = "=MINE\tEQU #1 *\n";
    WriteFile(folder.Path("t.hp"), table);
    struct Case { std::vector<std::string> arguments; std::string input, target, comes, refusal; };
    const Case cases[] = {
        {{"convert", "fifo", "src.txt"}, text, "src.txt", text,
         "Est un texte de définitions : aucune table n'est écrite par-dessus."},
        {{"load", "fifo", "x.txt"}, table, "x.txt", table, "Est une table : aucun texte n'est écrit par-dessus."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0600), 0);
        const std::string errPath = folder.Path("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.Root().c_str()) != 0)
                ::_exit(127);
            ExecCli(c.arguments);
        }
        ASSERT_GT(pid, 0);
        // Opened for writing once korvane-cli waits to read it: any look it
        // took before reading is behind it.
        int fifo = -1;
        for (int i = 0; i < 10000 && fifo < 0; ++i) {
            fifo = ::open(folder.Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fifo < 0)
                ::usleep(1000);
        }
        if (fifo >= 0) {
            WriteFile(folder.Path(c.target), c.comes);
            EXPECT_EQ(::write(fifo, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
            ::close(fifo);
        } else {
            ::kill(pid, SIGTERM);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_GE(fifo, 0) << "korvane-cli never opened its input";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.arguments[0];
        EXPECT_EQ(ReadFile(errPath), Said(c.target, c.refusal)) << c.arguments[0];
        EXPECT_EQ(ReadFile(folder.Path(c.target)), c.comes) << c.arguments[0];
        std::filesystem::remove(folder.Path("fifo"));
    }
}

// A pipe in a save's place is refused before it is opened: a save that
// opened it, though only to refuse it, would end its reader's input (the
// reader then sees POLLHUP, a writer come and gone).
TEST(CommandLine, APipeInTheWayIsRefusedUnopened)
{
    ScratchFolder folder;
    WriteFile(folder.Path("t.txt"), "=B EQU #2\n");
    WriteFile(folder.Path("t.hp"), testing_support::TableFrom({"=A EQU #1"}));
    ASSERT_EQ(::mkfifo(folder.Path("fr").c_str(), 0600), 0);
    const int reader = ::open(folder.Path("fr").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* command : {"convert t.txt fr", "load t.hp fr"}) {
        const CliRun run = Cli(folder, command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, Said("fr", "Est un tube ou une socket, pas un fichier.")) << command;
        pollfd waiting{reader, POLLIN, 0};
        EXPECT_EQ(::poll(&waiting, 1, 0), 0) << command << ": revents " << waiting.revents;
    }
    ::close(reader);
}

// In an append-only folder (chattr +a) a file may be added but neither
// renamed over nor removed: a save over a file there is refused before it
// makes anything, and a new file is linked straight to its name.
TEST(CommandLine, AnAppendOnlyFolderKeepsNoTemporary)
{
    ScratchFolder folder;
    const std::string shut = folder.Path("shut");
    std::filesystem::create_directory(shut);
    const std::string table = testing_support::TableFrom({"=A EQU #1"});
    WriteFile(folder.Path("t.txt"), "=B EQU #2\n");
    WriteFile(folder.Path("t.hp"), table);
    WriteFile(shut + "/old.hp", table);
    const int fd = ::open(shut.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                     && (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot make a folder append-only";
    }
    const CliRun over = Cli(folder, "convert t.txt shut/old.hp");
    const CliRun made = Cli(folder, "convert t.txt shut/new.hp");
    const CliRun loaded = Cli(folder, "load t.hp shut/new.txt");
    // Where the file system makes no unnamed file, a new one needs a named
    // temporary, which such a folder would keep: refused before it is made.
    platform::PreferNamedTemporaryFiles(true);
    std::vector<std::string> namedRefusals;
    for (const std::string name : {"named.txt", "old.hp"}) {
        try {
            platform::SaveTextFile(shut + "/" + name, "=C EQU #3\r\n");
            namedRefusals.push_back("saved");
        } catch (const platform::Exception& e) {
            namedRefusals.push_back(e.Message());
        }
    }
    platform::PreferNamedTemporaryFiles(false);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shut))
        names.push_back(entry.path().filename().string());
    flags &= ~FS_APPEND_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, Said("shut/old.hp", "Accès au fichier refusé."));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.hp", "new.txt", "old.hp"}));
    EXPECT_EQ(ReadFile(shut + "/old.hp"), table);
    const std::string refusal = "Ne peut créer le fichier ";
    ASSERT_EQ(namedRefusals.size(), 2u);
    for (std::size_t i = 0; i < namedRefusals.size(); ++i)
        EXPECT_EQ(namedRefusals[i].rfind(refusal, 0), 0u) << namedRefusals[i];
}

TEST(CommandLine, NoSilentChanges)
{
    ScratchFolder folder;
    // A line cut at 4096 characters loses its end, and says so with its line.
    const std::string longLine = "=LONG" + std::string(5000, ' ') + "EQU #12345 *";
    WriteFile(folder.Path("long.txt"), "* c\n=A EQU #1\r\n" + longLine + "\n=" + std::string(4200, 'N') + "\n");
    const CliRun cut = Cli(folder, "convert long.txt long.hp");
    EXPECT_EQ(cut.status, 1);  // the name of line 4 is too long for the format
    // Line 3 loses its value with its end.
    const std::string noValue = ": Avertissement : pas de « EQU # » : la valeur lue est 0\n";
    EXPECT_EQ(cut.err, "korvane-cli: long.txt:3: Avertissement : ligne coupée à 4096 caractères\n"
                       "korvane-cli: long.txt:3" + noValue +
                       "korvane-cli: long.txt:4: Avertissement : ligne coupée à 4096 caractères\n"
                       "korvane-cli: long.txt:4" + noValue +
                           Said("long.txt", "Ligne 4 : le nom dépasse 255 caractères (4095)"));
    WriteFile(folder.Path("long.txt"), "=A EQU #1\n" + longLine + "\n");
    const CliRun kept = Cli(folder, "convert long.txt long.hp");
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.err, "korvane-cli: long.txt:2: Avertissement : ligne coupée à 4096 caractères\n"
                        "korvane-cli: long.txt:2" + noValue);
    platform::TStringList cutLines = testing_support::Lines({"=A EQU #1"});
    cutLines.Append(longLine.substr(0, 4096));
    EXPECT_EQ(ReadFile(folder.Path("long.hp")), korvane::ComposeTable(cutLines).bytes);

    // A byte-order mark hides no definition.
    WriteFile(folder.Path("bom.txt"), "\xEF\xBB\xBF=A EQU #1\r\n=B EQU #2\r\n");
    EXPECT_EQ(Cli(folder, "convert bom.txt -").out, testing_support::TableFrom({"=A EQU #1", "=B EQU #2"}));
}

// convert warns of every line whose entry differs from what the line
// plainly says, with the file's own line numbers, and writes the same bytes
// as ever; -q silences it, --strict makes each warning an error and writes
// nothing. A style the format reads as meant (a space for the TAB) is no
// warning, and a refusal stays the one error it was.
TEST(CommandLine, ConvertWarnsOfMisreadLinesAndStrictRefusesThem)
{
    ScratchFolder folder;
    const std::string text = "* misread lines\n"
                             "=SPACED    EQU   #0ABC\n"
                             "=T\tEQU\t#5 *\n"
                             "=L\tequ #5\n"
                             "=Z\tEQU #31ZZ\n"
                             "=W\tEQU #100000001\n"
                             "=\tEQU #5 *\n"
                             "=D\tEQU #1\n"
                             "=S EQU #5\n"
                             "=D\tEQU #2\n"
                             "=\tEQU #6 *\n";
    WriteFile(folder.Path("w.txt"), text);
    struct Told { int line; const char* message; };
    const Told told[] = {
        {2, "pas de « EQU # » : la valeur lue est 0"},
        {3, "pas de « EQU # » : la valeur lue est 0"},
        {4, "pas de « EQU # » : la valeur lue est 0"},
        {5, "la valeur « 31ZZ » n'est pas toute en chiffres hexadécimaux : elle est lue #00031"},
        {6, "la valeur a 9 chiffres : seuls les 8 derniers comptent, elle est lue #00001"},
        {7, "le nom est vide"},
        {10, "le nom D est déjà défini ligne 8"},
        {11, "le nom est vide"},  // and no more: an empty name is empty again
    };
    std::string warnings, errors;
    for (const Told& t : told) {
        const std::string where = "korvane-cli: w.txt:" + std::to_string(t.line) + ": ";
        warnings += where + "Avertissement : " + t.message + "\n";
        errors += where + t.message + "\n";
    }
    platform::TStringList kept;
    korvane::KeepDefinitionLines(text, kept);

    const CliRun warned = Cli(folder, "convert w.txt w.hp");
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, warnings);
    EXPECT_EQ(ReadFile(folder.Path("w.hp")), korvane::ComposeTable(kept).bytes);  // as the window writes them

    const CliRun quiet = Cli(folder, "convert -q w.txt q.hp");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(ReadFile(folder.Path("q.hp")), korvane::ComposeTable(kept).bytes);

    WriteFile(folder.Path("old.hp"), "old table");
    for (const char* arguments : {"convert --strict w.txt old.hp", "convert -q --strict w.txt old.hp"}) {
        const CliRun strict = Cli(folder, arguments);
        EXPECT_EQ(strict.status, 1) << arguments;
        EXPECT_EQ(strict.err, errors + Said("old.hp", "Rien n'est écrit (--strict).")) << arguments;
    }
    EXPECT_EQ(ReadFile(folder.Path("old.hp")), "old table");
    WriteFile(folder.Path("none.txt"), "* no definition\n");
    EXPECT_EQ(Cli(folder, "convert --strict none.txt old.hp").err,
              Said("none.txt", "aucune ligne de définition") + Said("old.hp", "Rien n'est écrit (--strict)."));

    // A refused line is refused once; the misreading before it is still told.
    WriteFile(folder.Path("big.txt"), "=A\tEQU #1G\n=B\tEQU #100000\n");
    const CliRun refused = Cli(folder, "convert big.txt old.hp");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "korvane-cli: big.txt:1: Avertissement : la valeur « 1G » n'est pas toute en chiffres "
                           "hexadécimaux : elle est lue #00001\n" +
                               Said("big.txt", "Ligne 2 : la valeur #100000 dépasse #FFFFF."));

    // Clean lines and the style alone give no word, strict or not.
    WriteFile(folder.Path("clean.txt"), "=A\tEQU #1 *\n=S EQU #5\n");
    const CliRun clean = Cli(folder, "convert --strict clean.txt clean.hp");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(ReadFile(folder.Path("clean.hp")), testing_support::TableFrom({"=A\tEQU #1 *", "=S EQU #5"}));
}

// check and convert read a text one way: what convert warns of, check
// finds, and a line stored exactly as it reads is neither; a table holds no
// name twice and no empty one, as a text should not.
TEST(CommandLine, CheckAndConvertReadOneWay)
{
    ScratchFolder folder;
    const std::string indented = "la ligne commence par des blancs avant « = » : elle n'est pas lue comme une définition";
    WriteFile(folder.Path("spaced.txt"), "=A EQU #1\n=TRUE EQU #03A81\n");
    WriteFile(folder.Path("indented.txt"), "=A\tEQU #1 *\n  =B\tEQU #2 *\n");
    WriteFile(folder.Path("twice.hp"), testing_support::TableFrom({"=A\tEQU #1 *", "=A\tEQU #2 *"}));
    WriteFile(folder.Path("empty.hp"), testing_support::TableFrom({"=\tEQU #1 *"}));
    WriteFile(folder.Path("sound.hp"), testing_support::TableFrom({"=A\tEQU #1 *", "=B\tEQU #2 *"}));
    const std::size_t second = korvane::layout::RecordBaseAt(2) + 1 + korvane::layout::RecordLength(1);
    const std::size_t first = korvane::layout::RecordBaseAt(2) + 1;
    struct Case { std::string arguments; int status; std::string out, err; };
    const Case cases[] = {
        {"check spaced.txt", 0, "", ""},
        {"convert --strict spaced.txt s.hp", 0, "", ""},
        {"check indented.txt", 1, "indented.txt:2: " + indented + "\n", ""},
        {"convert indented.txt i.hp", 0, "", Said("indented.txt:2", "Avertissement : " + indented)},
        {"check twice.hp", 1, "twice.hp: quartet " + std::to_string(second) + ": le nom A est déjà celui de "
                               "l'enregistrement du quartet " + std::to_string(first) + "\n", ""},
        {"check empty.hp", 1, "empty.hp: quartet " + std::to_string(korvane::layout::RecordBaseAt(1) + 1) +
                               ": le nom de l'enregistrement qui commence ici est vide\n", ""},
        {"check sound.hp", 0, "", ""},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
}

// convert reads no further than a text's first NUL, as the window does, and
// warns when more than NULs follow it, with the NUL's line, from a file or a
// stream, wherever the read's pieces end; NULs alone pad the text, for as
// many bytes as check looks at. -q silences the warning, --strict refuses it.
TEST(CommandLine, ConvertWarnsOfTheTextAfterANul)
{
    ScratchFolder folder;
    const std::string kept = "=A\tEQU #1 *\r\n=B\tEQU #2 *\r\n";
    const std::string nul(1, '\0');
    WriteFile(folder.Path("nul.txt"), kept + nul + "=C\tEQU #3 *\n");
    // The NUL is the last byte of the first read (65536 bytes), and what
    // follows it comes in the next.
    WriteFile(folder.Path("edge.txt"), kept + "* " + std::string(65536 - kept.size() - 4, 'c') + "\n" + nul + "x");
    WriteFile(folder.Path("padded.txt"), kept + std::string(100000, '\0'));
    WriteFile(folder.Path("far.txt"), kept + std::string(70000, '\0') + "x");
    const std::string nulWarning = "Avertissement : un octet nul précède la fin du fichier";
    const std::string refused = Said("out.hp", "Rien n'est écrit (--strict).");
    const struct {
        const char* prefix;
        const char* arguments;
        int status;
        std::string err;
    } cases[] = {
        {"", "convert nul.txt out.hp", 0, Said("nul.txt:3", nulWarning)},
        {"", "convert - out.hp < nul.txt", 0, Said("-:3", nulWarning)},
        {"cat nul.txt | ", "convert - out.hp", 0, Said("-:3", nulWarning)},
        {"", "convert edge.txt out.hp", 0, Said("edge.txt:4", nulWarning)},
        {"cat edge.txt | ", "convert - out.hp", 0, Said("-:4", nulWarning)},
        {"", "convert -q nul.txt out.hp", 0, ""},
        {"", "convert --strict nul.txt out.hp", 1, Said("nul.txt:3", "un octet nul précède la fin du fichier") + refused},
        {"cat nul.txt | ", "convert -q --strict - out.hp", 1, Said("-:3", "un octet nul précède la fin du fichier") + refused},
        {"", "convert --strict padded.txt out.hp", 0, ""},
        {"cat padded.txt | ", "convert --strict - out.hp", 0, ""},
        {"", "convert --strict far.txt out.hp", 0, ""},
    };
    const std::string table = testing_support::TableFrom({"=A\tEQU #1 *", "=B\tEQU #2 *"});
    for (const auto& c : cases) {
        WriteFile(folder.Path("out.hp"), "old table");
        const CliRun run = Cli(folder, c.arguments, c.prefix);
        EXPECT_EQ(run.status, c.status) << c.prefix << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.prefix << c.arguments;
        EXPECT_EQ(ReadFile(folder.Path("out.hp")), c.status == 0 ? table : "old table") << c.prefix << c.arguments;
    }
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
              "bad.hp: quartet 10: le marqueur est 3 au lieu de 2\n");
    EXPECT_NE(bad2.out.find("bad.txt:3: le nom A est déjà défini ligne 1\n"), std::string::npos) << bad2.out;
    EXPECT_EQ(bad2.out.find("good"), std::string::npos);
    EXPECT_EQ(bad2.err, Said("missing.txt", "Fichier introuvable."));

    // What load refuses, check does not pass.
    std::string garbage;
    for (int i = 0; i < 300; ++i)
        garbage += static_cast<char>((i * 7919 + 13) % 256);
    WriteFile(folder.Path("garbage.hp"), garbage);
    WriteFile(folder.Path("empty.txt"), "");
    WriteFile(folder.Path("noname.txt"), "=\tEQU #5 *\n");
    const CliRun refused = Cli(folder, "check garbage.hp empty.txt noname.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "garbage.hp: ni une table ni un texte de définitions : trop de ses premiers octets ne sont "
                           "pas du texte\n"
                           "empty.txt: aucune ligne de définition : aucune ligne ne commence par « = »\n"
                           "noname.txt:1: le nom est vide\n");
}

// Findings go out as they are found: the first while the input is still
// coming, once it is longer than any table, so that it cannot be one.
// (CheckCommand.MillionsOfFindingsCostNoMemoryOfTheirNumber bounds the memory.)
TEST(CommandLine, CheckWritesTheFirstFindingWhileTheInputStillComes)
{
    std::string piece;
    for (int i = 0; i < 10000; ++i)
        piece += "=X EQU #1G\n";
    PipedCli check({"check", "-"});
    ASSERT_TRUE(check.Send(piece));
    EXPECT_EQ(check.FirstLine(),
              "-:1: la valeur « 1G » n'est pas toute en chiffres hexadécimaux : elle est lue #00001\n");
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
        {"--version >/dev/null; cat long.txt > fifo & '" KORVANE_CLI "' check fifo", "fifo" + finding, ""},
        {"--version >/dev/null; cat long.txt | '" KORVANE_CLI "' check /dev/stdin", "/dev/stdin" + finding, ""},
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

// A file judged no text in its first bytes is read no further, whatever its
// length: here standard input is the file itself, so what check leaves of it
// is still there for the next reader.
TEST(CommandLine, CheckStopsReadingAFileOnceItIsNoText)
{
    ScratchFolder folder;
    const std::size_t size = 8 << 20;
    WriteFile(folder.Path("big.bin"), std::string(size, '\x01'));
    const CliRun run = Cli(folder, "check - ; cat | wc -c ) < big.bin", "( ");
    EXPECT_EQ(run.status, 0);  // wc's
    const std::string finding = "-: ni une table ni un texte de définitions : trop de ses premiers octets ne sont "
                                "pas du texte\n";
    ASSERT_EQ(run.out.rfind(finding, 0), 0u) << run.out;
    // Read no further than a table's length: the rest is left for cat.
    EXPECT_GE(std::stoul(run.out.substr(finding.size())), size - korvane::kCheckHead - 1);
    EXPECT_EQ(run.err, "");
}

// check writes a text's findings as it reads it: from a pipe, the first
// shows while the writer still waits for it to be read.
TEST(CommandLine, CheckShowsAFindingBeforeItsInputEnds)
{
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.Path("go").c_str(), 0600), 0);
    // Past the 4096 bytes that show it to be a text; a finding held to the
    // end would never come, and the timeout would end the wait.
    const std::string writer =
        "( printf '=A\\tEQU #zz\\n'; head -c 5000 /dev/zero | tr '\\0' '*'; echo; cat go; printf '=B\\tEQU #1\\n' )"
        " | timeout 20 ";
    const CliRun run = Cli(folder, "check - | { IFS= read -r first; echo \"$first\"; echo > go; cat; }", writer);
    EXPECT_EQ(run.out, "-:1: la valeur « zz » n'est pas toute en chiffres hexadécimaux : elle est lue #00000\n");
}

// A NUL that other bytes follow makes a file no text wherever it stands,
// past the part read first too; NULs alone pad a text, and an endless run
// of them ends the check.
TEST(CommandLine, CheckFindsANulBeforeTheEndAnywhere)
{
    ScratchFolder folder;
    std::string text;
    for (int i = 0; text.size() <= korvane::kCheckHead; ++i)
        text += "=N" + std::to_string(i) + "\tEQU #1 *\n";
    WriteFile(folder.Path("late.txt"), text + std::string(1, '\0') + "garbage\x01=Z\tEQU #1 *\n");
    WriteFile(folder.Path("padded.txt"), text + std::string(100000, '\0'));
    const std::string nul = "ni une table ni un texte de définitions : un octet nul précède la fin du fichier\n";
    const struct {
        const char* prefix;
        const char* arguments;
        int status;
        std::string out;
    } cases[] = {
        {"", "check late.txt", 1, "late.txt: " + nul},
        {"", "check - < late.txt", 1, "-: " + nul},
        {"cat late.txt | ", "check -", 1, "-: " + nul},
        {"", "check padded.txt", 0, ""},
        {"cat padded.txt | ", "check -", 0, ""},
        {"", "check - < /dev/zero", 1, "-: aucune ligne de définition : aucune ligne ne commence par « = »\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(folder, c.arguments, c.prefix);
        EXPECT_EQ(run.status, c.status) << c.prefix << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.prefix << c.arguments;
        EXPECT_EQ(run.err, "") << c.prefix << c.arguments;
    }
}

// dump --fields: a line per field, OFFSET, DIGITS, FIELD and MEANING between
// TABs, the offsets tiling the object; on a damaged table, what it can read
// and then the reader's refusal.
TEST(CommandLine, DumpFieldsTilesTheObjectAndStopsWhereTheReaderDoes)
{
    ScratchFolder folder;
    const std::string table = testing_support::TableFrom({"=B EQU #2", "=A EQU #1"});
    WriteFile(folder.Path("t.hp"), table);
    const CliRun fields = Cli(folder, "dump --fields t.hp", kEnglish);
    EXPECT_EQ(fields.status, 0);
    EXPECT_EQ(fields.err, "");
    EXPECT_EQ(fields.out.rfind("0\tEEB20\tprolog\t#02BEE\n5\t27200\tsize\t626\n10\t2\tmarker\t2\n11\t20000\tcount\t2\n"
                               "16\t0010\tslot 0\t256\n",
                               0),
              0u)
        << fields.out;
    EXPECT_NE(fields.out.find("\n337\tA0000\tbucket 13 offset\t10\n342\t00000\tbucket 13 end\t0\n"), std::string::npos);
    EXPECT_NE(fields.out.find("\n602\tA0000\tindex 0\t10\n607\t10000\tindex 1\t1\n612\t0\trecord base\t0\n"
                              "613\t20000\trecord 0 value\t#00002\n618\t10\trecord 0 name length\t1\n"
                              "620\t24\trecord 0 name\tB\n"),
              std::string::npos);
    std::size_t next = 0, lines = 0;
    std::istringstream rows(fields.out);
    for (std::string row; std::getline(rows, row); ++lines) {
        std::vector<std::string> cells;
        std::istringstream split(row);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 3u) << row;
        EXPECT_EQ(std::stoul(cells[0]), next) << row;
        next += cells[1].size();
    }
    EXPECT_EQ(next, 631u);  // T for two one-letter names
    EXPECT_EQ(lines, 4u + 64 + 66 + 2 + 1 + 3 * 2);

    // A name's TAB or line break would split its line: it is shown escaped, and
    // on a terminal its control bytes are too.
    WriteFile(folder.Path("odd.hp"), korvane::ComposeTable(testing_support::Lines({"=X\x1B[2J\n EQU #1"})).bytes);
    EXPECT_NE(Cli(folder, "dump --fields odd.hp").out.find("\tnom de l'enregistrement 0\tX\x1B[2J\\x0A\n"),
              std::string::npos);
    EXPECT_NE(CliOnTerminal(folder, {"dump", "--fields", "odd.hp"})
                  .out.find("\tnom de l'enregistrement 0\tX\\x1B[2J\\x0A\n"),
              std::string::npos);

    // check and dump --fields speak of the same nibbles.
    std::string damaged = table;
    damaged[8 + 5] = static_cast<char>(damaged[8 + 5] ^ 0x01);  // the marker, nibble 10, becomes 3
    WriteFile(folder.Path("damaged.hp"), damaged);
    EXPECT_EQ(Cli(folder, "check damaged.hp").out, "damaged.hp: quartet 10: le marqueur est 3 au lieu de 2\n");
    EXPECT_NE(Cli(folder, "dump --fields damaged.hp", kEnglish).out.find("\n10\t3\tmarker\t3\n"), std::string::npos);

    // Cut inside the records: the fields before the cut, then the refusal.
    WriteFile(folder.Path("cut.hp"), table.substr(0, 8 + 310));
    const CliRun cut = Cli(folder, "dump --fields cut.hp", kEnglish);
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, Said("cut.hp", "Is not a valid definition table."));
    EXPECT_EQ(cut.out, fields.out.substr(0, fields.out.find("613\t")) + "613\t2000010\tpast the records\t\n");
}

// info: the figures convert -v gives, read from the table; with several
// tables each line begins with the table's path, and one that cannot be
// read does not stop the others.
TEST(CommandLine, InfoGivesTheFiguresOfEachTable)
{
    ScratchFolder folder;
    WriteFile(folder.Path("two.txt"), "=B EQU #2\n=A EQU #1\n");
    const CliRun convert = Cli(folder, "convert -v two.txt two.hp");
    ASSERT_EQ(convert.status, 0);
    WriteFile(folder.Path("empty.hp"), testing_support::TableFrom({}));
    WriteFile(folder.Path("junk.hp"), "not a table at all");

    const CliRun one = Cli(folder, "info two.hp");
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, convert.err);
    EXPECT_EQ(Cli(folder, "info - < two.hp").out, convert.err);

    const CliRun several = Cli(folder, "info two.hp junk.hp empty.hp");
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(several.err, Said("junk.hp", "N'est pas une table de définitions valide."));
    std::string expected;
    std::istringstream lines(convert.err);
    for (std::string line; std::getline(lines, line);)
        expected += "two.hp: " + line + "\n";
    expected += "empty.hp: entrées : 0\nempty.hp: quartets : 593\nempty.hp: octets : 305\nempty.hp: seaux :";
    for (int b = 0; b < 64; ++b)
        expected += " 0";
    EXPECT_EQ(several.out, expected + "\n");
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

    // A UTF-8 name stays whole, though its bytes after the first are 0x80 to 0x9F.
    const std::string utf8 = "\xC3\x80\xC5\x92\xE2\x82\xAC";  // ÀŒ€
    WriteFile(folder.Path("utf8.hp"), korvane::ComposeTable(testing_support::Lines({"=" + utf8 + " EQU #2"})).bytes);
    EXPECT_EQ(CliOnTerminal(folder, {"load", "utf8.hp"}).out, "=" + utf8 + "\tEQU #00002 *\r\n");
    EXPECT_NE(CliOnTerminal(folder, {"dump", "utf8.hp"}).out.find("\n00002 " + utf8 + "\n"), std::string::npos);

    // A Latin-1 name shows as its letters, whatever the terminal's name for it.
    WriteFile(folder.Path("latin1.hp"), korvane::ComposeTable(testing_support::Lines({"=\xC9" "CRIRE EQU #3"})).bytes);
    EXPECT_EQ(CliOnTerminal(folder, {"load", "latin1.hp"}).out, "=\xC3\x89" "CRIRE\tEQU #00003 *\r\n");
    EXPECT_EQ(CliOnTerminal(folder, {"find", "latin1.hp", "\xC9" "CRIRE"}).out, "=\xC3\x89" "CRIRE\tEQU #00003 *\n");
    EXPECT_EQ(Cli(folder, "load latin1.hp").out, "=\xC9" "CRIRE\tEQU #00003 *\r\n");

    // To a pipe the bytes stay exact.
    EXPECT_EQ(Cli(folder, "load t.hp").out, "=" + raw + "\tEQU #00001 *\r\n");

    // No table goes to a terminal, and an error shows the path escaped.
    WriteFile(folder.Path("t.txt"), "=A EQU #1\n");
    const CliRun binary = CliOnTerminal(folder, {"convert", "t.txt", "-"});
    EXPECT_EQ(binary.status, 1);
    EXPECT_EQ(binary.out, "korvane-cli: -: La sortie standard est un terminal : une table binaire n'y est pas "
                          "écrite.\n");
    EXPECT_EQ(CliOnTerminal(folder, {"load", "\x1B[2J.hp"}).out, Said("\\x1B[2J.hp", "Fichier introuvable."));

    // Every name of the terminal is the terminal: what is escaped or refused
    // is decided by what was opened, not by how it was named.
    for (const std::string name : {"/dev/stdout", "/dev/tty", "/proc/self/fd/1", "/dev/fd/2"}) {
        EXPECT_EQ(CliOnTerminal(folder, {"load", "t.hp", name}).out, "=" + shown + "\tEQU #00001 *\r\n") << name;
        const CliRun table = CliOnTerminal(folder, {"convert", "t.txt", name});
        EXPECT_EQ(table.status, 1) << name;
        EXPECT_EQ(table.out, Said(name, "Est un terminal : une table binaire n'y est pas écrite.")) << name;
    }
}
