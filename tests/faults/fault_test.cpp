// Failing disks and refused files, met through the component, the text save
// the window uses and korvane-cli: each fault gives its message, and the
// earlier file is either whole or replaced by the whole new one, with no
// temporary file left beside it.
#include "Files.h"
#include "SysUtils.h"
#include "composer.h"
#include "definitiontext.h"
#include "layout.h"
#include "reader.h"
#include "rplkorvane.h"
#include "structuredump.h"
#include "textfile.h"
#include "lists.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvane::TRPLKorvane;
using namespace fault_support;

constexpr int kNotATable = -1;

// What one attempt left: the exit status and what it said.
struct Outcome {
    int status = -1;
    std::string said;
};

// The folder and target of one case, and how the attempt must run.
struct Scene {
    std::string root;      // scratch folder, inputs inside
    std::string folder;    // where the target lives
    std::string target;
    std::optional<std::string> earlier;  // the target's bytes before, if it was a file
    bool ordinaryUser = false;  // as nobody when the tests run as root
    rlim_t sizeLimit = 0;       // RLIMIT_FSIZE for the attempt, 0 for none
    bool mounted = false;
    bool readOnly = false;      // the mount is read-only, but while the test writes
    std::string skip;           // why the case cannot be set up here
};

// Runs f in a child process set up as the scene asks; f's text comes back.
// A child also keeps a failed write's SIGXFSZ and a setuid out of the test.
Outcome InChild(const Scene& scene, const std::function<std::string()>& f, bool exec = false)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (scene.ordinaryUser && IsRoot()) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(126);
        }
        if (scene.sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{scene.sizeLimit, scene.sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (exec) {
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[1]);
            f();  // returns only when the exec failed
            ::_exit(127);
        }
        const std::string said = f();
        const char* p = said.data();
        for (std::size_t left = said.size(); left > 0;) {
            const ssize_t n = ::write(out[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        outcome.said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

Outcome RunCli(const Scene& scene, std::vector<std::string> arguments)
{
    return InChild(scene, [&] {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KORVANE_CLI));
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(KORVANE_CLI, argv.data());
        return std::string();
    }, true);
}

// Fills a file system until a write finds no room.
void FillUp(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string chunk(4096, 'F');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(fd, "F", 1) > 0) {
    }
    ::close(fd);
}

const std::string kEarlier = korvane::ComposeTable(Lines({"=OLD1 EQU #1", "=OLD2 EQU #2"})).bytes;
const std::vector<std::string> kEarlierLines = {"=OLD1\tEQU #00001 *", "=OLD2\tEQU #00002 *"};

void InFolder(Scene& s) { s.target = s.folder + "/t.hp"; }
void WithEarlier(Scene& s, mode_t mode = 0644)
{
    InFolder(s);
    Spit(s.target, kEarlier, mode);
    s.earlier = kEarlier;
}

enum class Fails { No, AtOpening, InWrite, ForTheFolder };

struct Case {
    const char* name;
    void (*setUp)(Scene&);
    int writeCode;        // 0 when the write succeeds
    Fails fails;          // where the write fails: at the opening, after it, or refused for its folder
    int loadCode;         // 0 when the target loads, kNotATable, or the load's code
};

const Case kCases[] = {
    {"NewFile", InFolder, 0, Fails::No, 2},
    {"ExistingFile", [](Scene& s) { WithEarlier(s); }, 0, Fails::No, 0},
    {"FullDisk", [](Scene& s) {
         if (!IsRoot() || ::mount("tmpfs", s.folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
             s.skip = "a small tmpfs cannot be mounted here";
             return;
         }
         s.mounted = true;
         WithEarlier(s);
         FillUp(s.folder + "/filler");
     }, 101, Fails::InWrite, 0},
    {"FileSizeLimit", [](Scene& s) {
         WithEarlier(s);
         s.sizeLimit = 64;  // the header goes out, the body does not
     }, 101, Fails::InWrite, 0},
    // The target's own open is refused for what the file system is, not
    // taken for a file that may not be written.
    {"ReadOnlyFileSystem", [](Scene& s) {
         if (!IsRoot() || ::mount("tmpfs", s.folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
             s.skip = "a tmpfs cannot be mounted here";
             return;
         }
         s.mounted = true;
         WithEarlier(s);
         s.readOnly = ::mount("tmpfs", s.folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         if (!s.readOnly)
             s.skip = "the tmpfs cannot be made read-only";
     }, 19, Fails::AtOpening, 0},
    {"DevFullAsTarget", [](Scene& s) {
         s.folder = "/dev";
         s.target = "/dev/full";
     }, 101, Fails::InWrite, kNotATable},
    {"ReadOnlyTarget", [](Scene& s) { WithEarlier(s, 0444); }, 5, Fails::AtOpening, 0},
    {"ReadOnlyFolderNewFile", [](Scene& s) {
         InFolder(s);
         s.ordinaryUser = true;
         ::chmod(s.folder.c_str(), 0555);
     }, 5, Fails::AtOpening, 2},
    {"ReadOnlyFolderWritableFile", [](Scene& s) {
         // The file may be written, but in place a failure would destroy it.
         WithEarlier(s);
         s.ordinaryUser = true;
         if (IsRoot() && ::chown(s.target.c_str(), kNobody, kNobody) != 0)
             s.skip = "cannot give the file to nobody";
         ::chmod(s.folder.c_str(), 0555);
     }, 5, Fails::ForTheFolder, 0},
    {"MissingFolder", [](Scene& s) { s.target = s.folder + "/missing/t.hp"; }, 3, Fails::AtOpening, 3},
    {"FolderGivenAsFile", [](Scene& s) {
         InFolder(s);
         fs::create_directory(s.target);
         Spit(s.target + "/inside", "kept");
     }, 5, Fails::AtOpening, 5},
    {"PermissionDenied", [](Scene& s) {
         if (!IsRoot()) {
             s.skip = "needs root to make a file that the test's user may not touch";
             return;
         }
         WithEarlier(s, 0600);  // root's, in root's folder
         s.ordinaryUser = true;
     }, 5, Fails::AtOpening, 5},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The ...Named paths make the same save with a named temporary file, as on
// file systems that have no unnamed ones.
enum class Path {
    ComponentConvert, ComponentConvertNamed, ComponentLoad, SaveTextFile, SaveTextFileNamed, CliConvert, CliLoad
};

std::string PathName(Path p)
{
    switch (p) {
    case Path::ComponentConvert: return "ComponentConvert";
    case Path::ComponentConvertNamed: return "ComponentConvertNamed";
    case Path::ComponentLoad: return "ComponentLoad";
    case Path::SaveTextFile: return "SaveTextFile";
    case Path::SaveTextFileNamed: return "SaveTextFileNamed";
    case Path::CliConvert: return "CliConvert";
    case Path::CliLoad: return "CliLoad";
    }
    return "";
}

void PrintTo(Path p, std::ostream* os) { *os << PathName(p); }

class FileFault : public testing::TestWithParam<std::tuple<Case, Path>> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvane-faults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scene.root = pattern;
        ::chmod(scene.root.c_str(), 0755);  // nobody reaches the inputs
        scene.folder = scene.root + "/folder";
        fs::create_directory(scene.folder);

        examplePath = scene.root + "/entries.txt";
        Spit(examplePath, Slurp(KORVANE_EXAMPLES "/entries.txt"));
        lines = korvane::ReadDefinitionFile(examplePath);
        newTable = korvane::ComposeTable(lines).bytes;
        inputTable = scene.root + "/input.hp";
        Spit(inputTable, newTable);
        newText = lines.Text();
        platform::TStringList loaded;
        loaded = korvane::LoadList(korvane::TableBytes(newTable));
        loadedText = loaded.Text();  // value order, as load gives it

        std::get<0>(GetParam()).setUp(scene);

        // A user's files named as a save's temporaries are: backups,
        // another program's temporaries. No save may touch them.
        if (scene.target.rfind(scene.root, 0) == 0) {
            const fs::path target(scene.target);
            for (const char* suffix : {"source", "backup", "yTf4yY"}) {
                const std::string path = target.parent_path().string() + "/." + target.filename().string() + "." + suffix;
                Spit(path, kBystander);
                if (Slurp(path) == kBystander)
                    bystanders.push_back(path);
                else
                    ::unlink(path.c_str());  // no room for it: a full disk
            }
        }
    }

    void TearDown() override
    {
        const std::string folder = scene.root + "/folder";
        if (scene.mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
        ::chmod(folder.c_str(), 0755);
        std::error_code ignored;
        fs::remove_all(scene.root, ignored);
    }

    // The attempt's own temporaries are dot-named beside the target.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        const std::string prefix = "." + fs::path(scene.target).filename().string() + ".";
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(scene.folder, ignored))
            if (entry.path().filename().string().rfind(prefix, 0) == 0
                && std::find(bystanders.begin(), bystanders.end(), entry.path().string()) == bystanders.end())
                found.push_back(entry.path().filename().string());
        return found;
    }

    void ExpectBystandersKept() const
    {
        for (const std::string& path : bystanders)
            EXPECT_EQ(Slurp(path), kBystander) << path;
    }

    static constexpr const char* kBystander = "a user's own file\n";
    std::vector<std::string> bystanders;
    Scene scene;
    std::string examplePath, inputTable;
    platform::TStringList lines;
    std::string newTable, newText, loadedText;
};

// What a failed write says through the component, and through the text save.
std::string ComponentMessage(const Case& c, const Scene& scene)
{
    switch (c.fails) {
    case Fails::No: return "";
    case Fails::ForTheFolder: return platform::EFolderCreateError(scene.folder, c.writeCode).Message();
    default: return platform::InOutErrorMessage(c.writeCode);
    }
}

std::string TextMessage(const Case& c, const Scene& scene)
{
    switch (c.fails) {
    case Fails::No: return "";
    case Fails::AtOpening: return "Ne peut créer le fichier " + scene.target;
    case Fails::InWrite: return "Erreur d'écriture dans le flux";
    case Fails::ForTheFolder: return ComponentMessage(c, scene);
    }
    return "";
}


// korvane-cli's block: where the window says only that a step failed,
// korvane-cli says what the target is; the same for convert and load.
struct CliCause {
    const char* name;
    const char* says;  // "" when the window's own message is right
};
const CliCause kCliCauses[] = {
    {"ReadOnlyFolderNewFile", "Accès au dossier refusé"},
    {"MissingFolder", "Dossier introuvable"},
    {"FolderGivenAsFile", "Est un dossier, pas un fichier"},
};

std::string CliMessage(const Case& c, const Scene& scene)
{
    for (const CliCause& cause : kCliCauses)
        if (std::string(cause.name) == c.name)
            return CliSays(scene.target, cause.says);
    return CliSays(scene.target, ComponentMessage(c, scene));
}

// load refuses to write a text over a table, so its earlier target is a
// text, rewritten in place to keep the case's mode and owner.
const std::string kEarlierText = "=OLD1\tEQU #00001 *\r\n";
void EarlierTextForLoad(Scene& scene)
{
    if (!scene.earlier)
        return;
    if (scene.readOnly)
        ::mount("tmpfs", scene.folder.c_str(), "tmpfs", MS_REMOUNT, nullptr);
    std::ofstream(scene.target, std::ios::binary | std::ios::trunc) << kEarlierText;
    if (scene.readOnly)
        ::mount("tmpfs", scene.folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr);
    scene.earlier = kEarlierText;
}

// A write either replaced the target whole or left it as it was.
void ExpectTargetWholeOrNew(const Scene& scene, const std::string& written, bool succeeded)
{
    struct stat st;
    const bool exists = ::lstat(scene.target.c_str(), &st) == 0;
    if (scene.target == "/dev/full") {
        EXPECT_TRUE(exists && S_ISCHR(st.st_mode));
        return;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        EXPECT_EQ(Slurp(scene.target + "/inside"), "kept");
        return;
    }
    if (succeeded) {
        EXPECT_EQ(Slurp(scene.target), written);
    } else if (scene.earlier) {
        EXPECT_EQ(Slurp(scene.target), *scene.earlier) << "the earlier file changed";
    } else {
        EXPECT_FALSE(exists) << "a failed write left a file";
    }
}

TEST_P(FileFault, GivesItsMessageAndLosesNoFile)
{
    const auto& [c, path] = GetParam();
    if (!scene.skip.empty())
        GTEST_SKIP() << scene.skip;

    const bool ok = c.fails == Fails::No;
    const std::string componentMessage = ComponentMessage(c, scene);
    const std::string textMessage = TextMessage(c, scene);

    switch (path) {
    case Path::ComponentConvert:
    case Path::ComponentConvertNamed: {
        const Outcome o = InChild(scene, [&] {
            platform::PreferNamedTemporaryFiles(path == Path::ComponentConvertNamed);
            TRPLKorvane component(nullptr);
            component.setListe(lines);
            component.setFileName(scene.target);
            component.setMoyenne("earlier");
            try {
                component.setConvert(true);
            } catch (const platform::Exception& e) {
                return e.Message() + "|" + component.moyenne();
            }
            return std::string("|") + component.moyenne();
        });
        ASSERT_EQ(o.status, 0);
        if (ok)
            EXPECT_NE(o.said, "|earlier");
        else
            EXPECT_EQ(o.said, componentMessage + "|earlier");
        ExpectTargetWholeOrNew(scene, newTable, ok);
        break;
    }
    case Path::ComponentLoad: {
        const Outcome o = InChild(scene, [&] {
            TRPLKorvane component(nullptr);
            component.setListe(Lines({"=KEPT"}));
            component.setFileName(scene.target);
            std::string said;
            try {
                component.setLoad(true);
            } catch (const platform::Exception& e) {
                said = e.Message();
            }
            for (int i = 0; i < component.liste().Count(); ++i) {
                said += '|';
                said += component.liste()[i];
            }
            return said;
        });
        ASSERT_EQ(o.status, 0);
        if (c.loadCode == 0)
            EXPECT_EQ(o.said, "|" + kEarlierLines[0] + "|" + kEarlierLines[1]);
        else if (c.loadCode == kNotATable)
            EXPECT_EQ(o.said, korvane::NotATable(scene.target).Message() + "|=KEPT");
        else
            EXPECT_EQ(o.said, platform::InOutErrorMessage(c.loadCode) + "|=KEPT");
        ExpectTargetWholeOrNew(scene, "", false);
        break;
    }
    case Path::SaveTextFile:
    case Path::SaveTextFileNamed: {
        const Outcome o = InChild(scene, [&] {
            platform::PreferNamedTemporaryFiles(path == Path::SaveTextFileNamed);
            try {
                platform::SaveTextFile(scene.target, newText);
            } catch (const platform::Exception& e) {
                return e.Message();
            }
            return std::string();
        });
        ASSERT_EQ(o.status, 0);
        EXPECT_EQ(o.said, textMessage);
        ExpectTargetWholeOrNew(scene, newText, ok);
        break;
    }
    case Path::CliConvert: {
        const Outcome o = RunCli(scene, {"convert", examplePath, scene.target});
        if (o.status == 127)
            GTEST_SKIP() << "korvane-cli cannot be run by the case's user";
        EXPECT_EQ(o.status, ok ? 0 : 1);
        EXPECT_EQ(o.said, CliMessage(c, scene));
        ExpectTargetWholeOrNew(scene, newTable, ok);
        break;
    }
    case Path::CliLoad: {
        EarlierTextForLoad(scene);
        const Outcome o = RunCli(scene, {"load", inputTable, scene.target});
        if (o.status == 127)
            GTEST_SKIP() << "korvane-cli cannot be run by the case's user";
        EXPECT_EQ(o.status, ok ? 0 : 1);
        EXPECT_EQ(o.said, CliMessage(c, scene));
        ExpectTargetWholeOrNew(scene, loadedText, ok);
        break;
    }
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    ExpectBystandersKept();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFault,
    testing::Combine(testing::ValuesIn(kCases),
                     testing::Values(Path::ComponentConvert, Path::ComponentConvertNamed, Path::ComponentLoad,
                                     Path::SaveTextFile, Path::SaveTextFileNamed,
                                     Path::CliConvert, Path::CliLoad)),
    [](const testing::TestParamInfo<FileFault::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + PathName(std::get<1>(info.param));
    });


// A child that writes bytes into the FIFO or pipe at path once it is opened.
pid_t Feed(const std::string& path, const std::string& bytes)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const char* p = bytes.data();
        for (std::size_t left = bytes.size(); left > 0;) {
            const ssize_t n = ::write(fd, p, left);
            if (n <= 0)
                ::_exit(1);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    return pid;
}

int Reap(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::string DumpText(const std::string& bytes)
{
    const platform::TStringList listing = korvane::ToList(korvane::ListStructure(korvane::TableBytes(bytes)));
    std::string text;
    for (int i = 0; i < listing.Count(); ++i)
        text += listing.Strings(i) + "\n";
    return text;
}

TEST_F(Streams, DescriptorPathsAppendWhereTheShellAppends)
{
    // korvane-cli ... /dev/stdout >> all.txt keeps what all.txt held.
    struct Case { std::vector<std::string> arguments; std::string written; };
    const Case cases[] = {
        {{"load", tablePath, "/dev/stdout"}, loadedText},
        {{"load", tablePath, "/dev/fd/1"}, loadedText},
        {{"load", tablePath, "/proc/self/fd/1"}, loadedText},
        {{"convert", examplePath, "/dev/stdout"}, table},
        // The same descriptor by the names of /proc that a walk reaches
        // through a link or a dot: never the file its link's text names.
        {{"load", tablePath, "/proc/thread-self/fd/1"}, loadedText},
        {{"load", tablePath, "/proc/./self/fd/./1"}, loadedText},
    };
    for (const Case& c : cases) {
        const std::string all = root + "/all.txt";
        Spit(all, "earlier\n");
        const int fd = ::open(all.c_str(), O_WRONLY | O_APPEND);
        const Ran ran = Cli(c.arguments, {"", fd, -1, false});
        ::close(fd);
        EXPECT_EQ(ran.status, 0) << c.arguments[2] << ": " << ran.err;
        EXPECT_EQ(Slurp(all), "earlier\n" + c.written) << c.arguments[2];
    }
    // Into a pipe, where a path would find nothing to open.
    for (const char* output : {"/dev/stdout", "/proc/thread-self/fd/1"}) {
        const Ran piped = Cli({"load", tablePath, output});
        EXPECT_EQ(piped.status, 0) << output << ": " << piped.err;
        EXPECT_EQ(piped.out, loadedText) << output;
    }
}

// A folder that a descriptor is open on, or the working folder, by its name
// in /proc: the save goes into the folder the kernel has for it.
TEST_F(Streams, FoldersNamedInProcAreTheKernels)
{
    const std::string folder = root + "/folder";
    fs::create_directory(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (const char* path : {"/proc/self/fd/3/a.hp", "/dev/fd/3/b.hp", "/proc/thread-self/fd/3/c.hp"}) {
        const Ran ran = Cli({"convert", examplePath, path}, {"", -1, fd, false});
        EXPECT_EQ(ran.status, 0) << path << ": " << ran.err;
    }
    ::close(fd);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.hp", "b.hp", "c.hp"}));
    EXPECT_EQ(Slurp(folder + "/a.hp"), table);
    // The working folder: korvane-cli's own is the test's.
    const std::string name = "cwd-" + std::to_string(::getpid()) + ".hp";
    const Ran ran = Cli({"convert", examplePath, "/proc/self/cwd/" + name});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(Slurp(name), table);
    ::unlink(name.c_str());
}

// Another process's descriptor stands for what it has open, which may no
// longer be the file its link's text names: that file is never written.
TEST_F(Streams, AnotherProcessDescriptorIsNotFollowed)
{
    const std::string other = root + "/other.txt";
    Spit(other, "another program's output\n");
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its output on other.txt, until the test lets it go.
        ::close(hold[1]);
        const int fd = ::open(other.c_str(), O_WRONLY | O_APPEND);
        ::dup2(fd, STDOUT_FILENO);
        char byte;
        while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(hold[0]);
    const std::string descriptor = "/proc/" + std::to_string(pid) + "/fd/1";
    const std::string why = "Ne suit pas le lien : il mène à ce qu'un processus a ouvert, pas à un nom de fichier";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"load", tablePath, descriptor},
                                                      std::vector<std::string>{"convert", examplePath, descriptor}}) {
        const Ran ran = Cli(arguments);
        EXPECT_EQ(ran.status, 1) << arguments[0];
        EXPECT_EQ(ran.err, CliSays(descriptor, why)) << arguments[0];
    }
    // Its folder, reached through a link of the test's own folder.
    const std::string link = root + "/their-fd";
    ASSERT_EQ(::symlink(("/proc/" + std::to_string(pid) + "/fd").c_str(), link.c_str()), 0);
    const Ran through = Cli({"load", tablePath, link + "/1"});
    EXPECT_EQ(through.status, 1);
    EXPECT_EQ(through.err, CliSays(link + "/1", "Ne suit pas le lien " + descriptor + " : il mène à ce qu'un processus a "
                                                "ouvert, pas à un nom de fichier"));
    ::close(hold[1]);
    EXPECT_EQ(Reap(pid), 0);
    EXPECT_EQ(Slurp(other), "another program's output\n");
    std::vector<std::string> expected{"entries.txt", "input.hp", "other.txt", "their-fd"};
    EXPECT_EQ(Names(root), expected);
}

// A file that the saving user may write but not read cannot be told apart
// from the user's source or a table: refused as what stopped the look.
TEST_F(Streams, AFileThatCannotBeReadIsNotReplaced)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to hand the folder to nobody";
    const std::string folder = root + "/nobody";
    fs::create_directory(folder);
    ::chmod(root.c_str(), 0755);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    struct Case { const char* name; std::string earlier; std::vector<std::string> arguments; const char* program; };
    const std::string defs = folder + "/defs.txt", old = folder + "/old.hp";
    const Case cases[] = {
        {"convert", "=MINE\tEQU #1 *\r\n", {"convert", examplePath, defs}, KORVANE_CLI},
        {"load", table, {"load", tablePath, old}, KORVANE_CLI},
        {"the window's Save HP48 File", "=MINE\tEQU #1 *\r\n", {"table", examplePath, defs}, KORVANE_WINDOW_SAVES},
        {"the window's Save Text File", table, {"text", old}, KORVANE_WINDOW_SAVES},
    };
    for (const Case& c : cases) {
        const std::string& target = c.arguments.back();
        Spit(target, c.earlier, 0200);
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        Launch launch;
        launch.program = c.program;
        launch.asNobody = true;
        const Ran ran = Cli(c.arguments, launch);
        const std::string denied = platform::InOutErrorMessage(5);
        if (c.program == std::string(KORVANE_CLI)) {
            EXPECT_EQ(ran.status, 1) << c.name;
            EXPECT_EQ(ran.err, CliSays(target, denied)) << c.name;
        } else {
            EXPECT_EQ(ran.out, denied) << c.name;
        }
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(Slurp(target), c.earlier) << c.name;
        EXPECT_EQ(Names(folder), (std::vector<std::string>{fs::path(target).filename().string()})) << c.name;
        ::unlink(target.c_str());
    }
}

TEST_F(Streams, ClosedDescriptorIsNotFound)
{
    const Ran convert = Cli({"convert", examplePath, "/dev/fd/9"});
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.err, CliSays("/dev/fd/9", platform::InOutErrorMessage(2)));
    const Ran load = Cli({"load", tablePath, "/dev/fd/9"});
    EXPECT_EQ(load.status, 1);
    EXPECT_EQ(load.err, CliSays("/dev/fd/9", platform::InOutErrorMessage(2)));
}

TEST_F(Streams, FifoOrPipeIsReadAsTheTable)
{
    const std::string fifo = root + "/table.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case { const char* command; std::string printed; };
    for (const Case& c : {Case{"load", loadedText}, Case{"dump", DumpText(table)}}) {
        const pid_t feeder = Feed(fifo, table);
        const Ran ran = Cli({c.command, fifo});
        EXPECT_EQ(ran.status, 0) << c.command << ": " << ran.err;
        EXPECT_EQ(ran.out, c.printed) << c.command;
        Reap(feeder);
    }
    // load <(cat t.hp): the shell gives a pipe as /dev/fd/N.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t feeder = Feed("/proc/self/fd/" + std::to_string(pipe[1]), table);
    ::close(pipe[1]);
    const Ran ran = Cli({"load", "/dev/fd/3"}, {"", -1, pipe[0], false});
    ::close(pipe[0]);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, loadedText);
    Reap(feeder);

    // The component reads the FIFO as the window would.
    const pid_t again = Feed(fifo, table);
    TRPLKorvane component(nullptr);
    component.setFileName(fifo);
    component.setLoad(true);
    EXPECT_EQ(component.liste().Text(), loadedText);
    Reap(again);
}

TEST_F(Streams, EndlessInputIsRefusedInBoundedMemory)
{
    struct Case { std::vector<std::string> arguments; std::string input; };
    const std::string tooLong = root + "/long.hp";
    Spit(tooLong, table + std::string(korvane::layout::kMaxTableFileSize, '\0'));
    const Case cases[] = {
        {{"load", "-"}, "/dev/zero"},
        {{"dump", "-"}, "/dev/zero"},
        {{"load", "/dev/zero"}, ""},
        {{"dump", "/dev/zero"}, ""},
        {{"load", "-"}, tooLong},
        {{"load", tooLong}, ""},
    };
    for (const Case& c : cases) {
        const Ran ran = Cli(c.arguments, {c.input, -1, -1, true});
        const std::string& path = c.arguments[1];
        EXPECT_EQ(ran.status, 1) << path << " < " << c.input;
        EXPECT_EQ(ran.err, CliSays(path, korvane::NotATable(path).Message())) << path << " < " << c.input;
        EXPECT_LT(ran.peakKiB, 64 * 1024) << path << " < " << c.input;
    }
}

TEST_F(Streams, InputNamedAsATemporaryOfTheTargetOutlivesTheSave)
{
    const std::string source = root + "/.t.hp.source", backup = root + "/.t.txt.backup";
    Spit(source, Slurp(examplePath));
    Spit(backup, table);
    struct Case { std::vector<std::string> arguments; std::string input, written; };
    const Case cases[] = {
        {{"convert", source, root + "/t.hp"}, source, table},
        {{"load", backup, root + "/t.txt"}, backup, loadedText},
    };
    for (const Case& c : cases) {
        const std::string before = Slurp(c.input);
        const Ran ran = Cli(c.arguments);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(Slurp(c.arguments[2]), c.written) << c.arguments[0];
        EXPECT_EQ(Slurp(c.input), before) << c.input << " was read and then removed";
    }
}

// Links met by a save, as the kernel's protected_symlinks rule would follow
// them: in a sticky folder open to all, only the saver's own links and the
// folder owner's. A refused save writes nothing, through any front end.

TEST_F(Links, PlantedInASharedFolderAreFollowedOnlyAsTheKernelWould)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give a link to another user";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool dangling, followed;
        bool through = false;  // saved through the saver's own link to it
    };
    constexpr uid_t kRoot = 0, kOther = 65533;
    const Case cases[] = {
        {"another user's link in a sticky folder", 01777, kRoot, kNobody, false, false},
        {"another user's link reached through the saver's own", 01777, kRoot, kNobody, false, false, true},
        {"another user's dangling link", 01777, kRoot, kNobody, true, false},
        {"a third user's link in another user's folder", 01777, kNobody, kOther, false, false},
        {"the saver's own link", 01777, kNobody, kRoot, false, true},
        {"the saver's own dangling link", 01777, kNobody, kRoot, true, true},
        {"the folder owner's link", 01777, kNobody, kNobody, false, true},
        {"a folder that is not sticky", 0777, kRoot, kNobody, false, true},
        {"a sticky folder not open to all", 01775, kRoot, kNobody, false, true},
    };
    const std::string privateFolder = root + "/private";
    const std::string drop = root + "/drop";
    const std::string lead = "korvane-cli: ";
    for (const Case& c : cases) {
        fs::create_directory(privateFolder);
        ::chmod(privateFolder.c_str(), 0700);
        fs::create_directory(drop);
        ASSERT_EQ(::chown(drop.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(drop.c_str(), c.folderMode), 0);
        const std::string notes = privateFolder + "/notes.txt";
        const std::string link = drop + "/out.hp";
        ASSERT_EQ(::symlink(notes.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string target = c.through ? root + "/via.hp" : link;
        if (c.through) {
            ASSERT_EQ(::symlink(link.c_str(), target.c_str()), 0);
        }
        // The window names the link; korvane-cli, which names the target
        // first, names the link only when it is another.
        const std::string why = " : il appartient à un autre utilisateur, dans un dossier partagé";
        const std::string refusal = "Ne suit pas le lien symbolique " + link + why;
        const std::string cliRefusal = c.through ? refusal : "Ne suit pas le lien symbolique" + why;

        struct Save { const char* how; std::function<std::string()> run; std::string written; };
        const Save saves[] = {
            {"convert", [&] { return Cli({"convert", examplePath, target}).err; }, table},
            {"load", [&] { return Cli({"load", tablePath, target}).err; }, loadedText},
            {"the window's text save", [&] {
                 try {
                     platform::SaveTextFile(target, "text");
                 } catch (const platform::Exception& e) {
                     return e.Message();
                 }
                 return std::string();
             }, "text"},
        };
        for (const Save& save : saves) {
            if (!c.dangling)
                Spit(notes, "private\n", 0600);
            const std::string said = save.run();
            if (c.followed) {
                EXPECT_EQ(said, "") << c.name << ", " << save.how;
                EXPECT_EQ(Slurp(notes), save.written) << c.name << ", " << save.how;
            } else {
                const bool cli = std::string(save.how) != "the window's text save";
                EXPECT_EQ(said, cli ? CliSays(target, cliRefusal) : refusal) << c.name << ", " << save.how;
                EXPECT_EQ(fs::exists(notes), !c.dangling) << c.name << ", " << save.how;
                if (!c.dangling) {
                    EXPECT_EQ(Slurp(notes), "private\n") << c.name << ", " << save.how;
                }
            }
            EXPECT_TRUE(fs::is_symlink(link)) << c.name << ", " << save.how;
            EXPECT_EQ(Names(drop), std::vector<std::string>{"out.hp"}) << c.name << ", " << save.how;
            ::unlink(notes.c_str());
        }
        if (c.through)
            ::unlink(target.c_str());
        fs::remove_all(drop);
        fs::remove_all(privateFolder);
    }
}

using Attributes = Streams;

TEST_F(Attributes, AReplacedFileKeepsItsAclAndUserAttributesThroughEverySave)
{
    // -rw-r-----+ : the owning group reads nothing, nobody alone reads it.
    const std::string acl = Acl({{kOwner, 6, kNoId}, {kUser, 4, kNobody}, {kGroup, 0, kNoId}, {kMask, 4, kNoId},
                                 {kOthers, 0, kNoId}});
    const std::string folder = root + "/folder";
    const std::string target = folder + "/t.hp";
    fs::create_directory(folder);
    Spit(target, table, 0640);
    if (!SetAttribute(target, "system.posix_acl_access", acl) || !SetAttribute(target, "user.korvane.note", "kept"))
        GTEST_SKIP() << "this file system keeps no ACL or user attribute";
    const std::string text = "=A\tEQU #00001 *\r\n";

    struct Save { const char* how; std::function<std::string()> run; bool text; };
    const Save saves[] = {
        {"component", [&] {
             TRPLKorvane component(nullptr);
             component.setListe(lines);
             component.setFileName(target);
             component.setConvert(true);
             return std::string();
         }, false},
        {"component, named", [&] {
             platform::PreferNamedTemporaryFiles(true);
             TRPLKorvane component(nullptr);
             component.setListe(lines);
             component.setFileName(target);
             component.setConvert(true);
             platform::PreferNamedTemporaryFiles(false);
             return std::string();
         }, false},
        {"the window's text save", [&] {
             platform::SaveTextFile(target, text);
             return std::string();
         }, true},
        {"convert", [&] { return Cli({"convert", examplePath, target}).err; }, false},
        {"load", [&] { return Cli({"load", tablePath, target}).err; }, true},
    };
    for (const Save& save : saves) {
        // No save writes one kind of file over the other: the earlier file,
        // rewritten in place to keep its ACL and attributes, is of the kind saved.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << (save.text ? text : table);
        EXPECT_EQ(save.run(), "") << save.how;
        EXPECT_NE(Slurp(target), "") << save.how;
        struct stat st {};
        ::stat(target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << save.how;
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl) << save.how;
        EXPECT_EQ(Attribute(target, "user.korvane.note"), "kept") << save.how;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"}) << save.how;
    }
}

TEST_F(Attributes, AnAclThatCannotBeKeptRefusesTheSave)
{
    const std::string acl = Acl({{kOwner, 6, kNoId}, {kUser, 4, kNobody}, {kGroup, 0, kNoId}, {kMask, 4, kNoId},
                                 {kOthers, 0, kNoId}});
    const std::string folder = root + "/folder", target = folder + "/t.hp";
    fs::create_directory(folder);
    const std::string earlier = korvane::ComposeTable(Lines({"=OLD EQU #1"})).bytes;
    Spit(target, earlier, 0640);
    if (!SetAttribute(target, "system.posix_acl_access", acl))
        GTEST_SKIP() << "this file system keeps no ACL";
    struct Case { int error; const char* says; };
    for (const Case& c : {Case{EPERM, "Accès au fichier refusé."}, Case{EIO, "Erreur E/S : Erreur d'entrée/sortie."},
                          Case{ENOSPC, "Disque plein."}}) {
        const Ran ran = Cli({"convert", examplePath, target}, Failing("fsetxattr", c.error));
        EXPECT_EQ(ran.status, 1) << c.says;
        EXPECT_EQ(ran.err, "korvane-cli: " + target + ": " + c.says + "\n");
        EXPECT_EQ(Slurp(target), earlier) << c.says;
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl) << c.says;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"}) << c.says;
    }
}

TEST_F(Attributes, AReplacedFileTakesNoAclFromItsFolder)
{
    // A folder's default ACL is for new files: a replaced one stays as it was.
    const std::string folder = root + "/folder";
    const std::string target = folder + "/t.hp";
    fs::create_directory(folder);
    const std::string open = Acl({{kOwner, 7, kNoId}, {kUser, 6, kNobody}, {kGroup, 5, kNoId}, {kMask, 7, kNoId},
                                  {kOthers, 5, kNoId}});
    Spit(target, table, 0600);
    ::removexattr(target.c_str(), "system.posix_acl_access");
    if (!SetAttribute(folder, "system.posix_acl_default", open))
        GTEST_SKIP() << "this file system keeps no ACL";
    for (const bool named : {false, true}) {
        platform::PreferNamedTemporaryFiles(named);
        platform::SaveTextFile(target, "new");
        platform::PreferNamedTemporaryFiles(false);
        struct stat st {};
        ::stat(target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << (named ? "named" : "unnamed");
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), std::nullopt) << (named ? "named" : "unnamed");
    }
    // A new file takes it, as any program's would.
    platform::SaveTextFile(folder + "/new.txt", "new");
    EXPECT_NE(Attribute(folder + "/new.txt", "system.posix_acl_access"), std::nullopt);
}

// A set-user or set-group bit stays only with the owner or the group it was
// for: a save that cannot hand the new file the old one's owner drops it.
TEST_F(Attributes, ASetIdBitGoesWithItsOwner)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give the file to nobody";
    const std::string folder = root + "/folder", target = folder + "/t.hp";
    fs::create_directory(folder);
    struct Case { mode_t mode; bool ownerRefused; mode_t kept; uid_t owner; };
    for (const Case& c : {Case{06755, false, 06755, kNobody}, Case{06755, true, 02755, 0}, Case{04711, true, 0711, 0}}) {
        Spit(target, table);
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const Ran ran = c.ownerRefused ? Cli({"convert", examplePath, target}, Failing("fchown", EPERM))
                                       : Cli({"convert", examplePath, target});
        EXPECT_EQ(ran.status, 0) << ran.err;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.kept) << std::oct << c.mode;
        EXPECT_EQ(st.st_uid, c.owner) << std::oct << c.mode;
        EXPECT_EQ(st.st_gid, kNobody) << std::oct << c.mode;
    }
    // Its owner kept, though its group could not be: the set-user bit stays.
    const std::string open = root + "/open", own = open + "/s.hp";
    fs::create_directory(open);
    ::chmod(root.c_str(), 0755);
    ::chmod(open.c_str(), 0777);
    Spit(own, table);
    ASSERT_EQ(::chown(own.c_str(), kNobody, 0), 0);
    ASSERT_EQ(::chmod(own.c_str(), 04755), 0);
    Launch asNobody;
    asNobody.asNobody = true;
    const Ran ran = Cli({"convert", examplePath, own}, asNobody);
    EXPECT_EQ(ran.status, 0) << ran.err;
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 04755u);
    EXPECT_EQ(st.st_uid, kNobody);
}

using InjectedFaults = Streams;

TEST_F(InjectedFaults, EverySystemErrorOfASaveShowsItsOwnCause)
{
    const std::string folder = root + "/folder", target = folder + "/t.hp";
    fs::create_directory(folder);
    const std::string earlier = korvane::ComposeTable(Lines({"=OLD EQU #1"})).bytes;
    // What a save lives through: an interrupted call is made again, and a
    // folder with no unnamed files gets a named one.
    auto survives = [](const std::string& call, int error) {
        return error == EINTR && call != "fsync" && call != "rename"
            ? true : call == "open" && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL);
    };
    for (const std::string call : {"fsync", "write", "rename", "open"}) {
        for (int error = 1; error <= 133; ++error) {
            Spit(target, earlier);
            const Ran ran = Cli({"convert", examplePath, target}, Failing(call.c_str(), error));
            const auto [window, cli] = TextsOf(error);
            const std::string says = call == "open"  // no temporary file: refused for its folder
                ? platform::DisplayText("Ne peut créer de fichier dans le dossier " + folder + " : " + window)
                : platform::DisplayText(cli);
            const std::string what = call + " failing with " + std::to_string(error) + " (" + std::strerror(error) + ")";
            if (survives(call, error)) {
                EXPECT_EQ(ran.status, 0) << what << ": " << ran.err;
                EXPECT_EQ(Slurp(target), table) << what;
            } else {
                EXPECT_EQ(ran.status, 1) << what;
                EXPECT_EQ(ran.err, "korvane-cli: " + target + ": " + says + "\n") << what;
                EXPECT_EQ(Slurp(target), earlier) << what;
            }
            EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"}) << what;
        }
    }
    // The window's saves: the component's says the cause as korvane-cli's
    // window text does; the text save keeps its stream messages.
    const std::string text = folder + "/t.txt";
    for (const std::string call : {"fsync", "write", "rename"}) {
        for (const int error : {EIO, EROFS, ENETUNREACH, ENETDOWN, EISCONN, ESRCH, EACCES, ENOSPC}) {
            const std::string what = call + " failing with " + std::strerror(error);
            Spit(target, earlier);
            const Ran saved = Cli({"table", examplePath, target}, Failing(call.c_str(), error, KORVANE_WINDOW_SAVES));
            EXPECT_EQ(saved.out, TextsOf(error).first) << what;
            EXPECT_EQ(Slurp(target), earlier) << what;
            Spit(text, "earlier");
            const Ran textSaved = Cli({"text", text}, Failing(call.c_str(), error, KORVANE_WINDOW_SAVES));
            EXPECT_EQ(textSaved.out, "Erreur d'écriture dans le flux") << what;
            EXPECT_EQ(Slurp(text), "earlier") << what;
        }
    }
    fs::remove(text);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"});
}

TEST_F(Links, ThatLeadNowhereSayWhy)
{
    struct Case { const char* name; const char* leadsTo; const char* says; };
    const Case cases[] = {
        {"dangling.hp", "missing/t.hp", "Dossier introuvable."},
        {"loop.hp", "loop.hp", "Erreur E/S : Trop de niveaux de liens symboliques."},
    };
    for (const Case& c : cases) {
        const std::string link = root + "/" + c.name;
        ASSERT_EQ(::symlink(c.leadsTo, link.c_str()), 0);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"convert", examplePath, link}, {"load", tablePath, link}, {"convert", link, root + "/out.hp"}}) {
            const Ran ran = Cli(arguments);
            const std::string& path = arguments[0] == "convert" && arguments[1] == link ? link : arguments[2];
            EXPECT_EQ(ran.status, 1) << c.name << " " << arguments[0];
            EXPECT_EQ(ran.err, "korvane-cli: " + path + ": " + c.says + "\n") << arguments[0] << " " << arguments[1];
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_FALSE(fs::exists(root + "/missing"));
        EXPECT_FALSE(fs::exists(root + "/out.hp"));
    }
}

// A save loop killed at random points, with unnamed and with named temporary
// files: the old file is always one whole table. A kill may leave the save's
// temporary file under its dot name, beside the target; it stays, since a
// save removes nothing by name, and the next save adds none of its own.
TEST_F(Streams, SigkillDuringSavesLeavesAWholeFileAndAtMostItsTemporaries)
{
    const std::string folder = root + "/folder";
    const std::string target = folder + "/t.hp";
    platform::TStringList many;
    for (int i = 0; i < 3000; ++i)
        many.Append("=NAME" + std::to_string(i) + " EQU #" + std::to_string(i));
    const std::string small = table;
    const std::string large = korvane::ComposeTable(many).bytes;

    for (const bool named : {false, true}) {
        const char* const kind = named ? "named" : "unnamed";
        fs::create_directory(folder);
        Spit(target, small);
        std::mt19937 random(20261222);
        std::uniform_int_distribution<int> delayMicroseconds(0, 8000);
        std::set<std::string> seen;
        int runs = 0, kills = 0, broken = 0, partial = 0, mostAtOnce = 0;
        auto temporaries = [&] {
            std::vector<std::string> names = Names(folder);
            names.erase(std::remove(names.begin(), names.end(), "t.hp"), names.end());
            return names;
        };
        for (; runs < 400; ++runs) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                platform::PreferNamedTemporaryFiles(named);
                TRPLKorvane component(nullptr);
                component.setFileName(target);
                for (int save = 0;; ++save) {
                    component.setListe(save % 2 ? lines : many);
                    component.setConvert(true);
                }
            }
            ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
            ::kill(pid, SIGKILL);
            const int status = Reap(pid);
            kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            const std::string now = Slurp(target);
            broken += now != small && now != large;
            const std::vector<std::string> left = temporaries();
            mostAtOnce = std::max(mostAtOnce, static_cast<int>(left.size()));
            for (const std::string& name : left)
                if (seen.insert(name).second && !named) {
                    // Unnamed, it gets a name only once it is whole and on the disk.
                    const std::string bytes = Slurp(folder + "/" + name);
                    partial += bytes != small && bytes != large;
                }
        }
        const int beforeLastSave = static_cast<int>(temporaries().size());
        platform::PreferNamedTemporaryFiles(named);
        {
            TRPLKorvane component(nullptr);
            component.setFileName(target);
            component.setListe(lines);
            component.setConvert(true);
        }
        platform::PreferNamedTemporaryFiles(false);
        const int afterLastSave = static_cast<int>(temporaries().size());

        const std::string prefix = std::string(kind) + "_";
        RecordProperty(prefix + "runs", runs);
        RecordProperty(prefix + "kills", kills);
        RecordProperty(prefix + "broken", broken);
        RecordProperty(prefix + "left_by_kills", static_cast<int>(seen.size()));
        RecordProperty(prefix + "left_before_last_save", beforeLastSave);
        std::printf("SIGKILL loop, %s: %d runs, %d kills, %d broken files, %zu temporary files left by kills "
                    "(at most %d at once), %d before the last save, %d after it\n",
                    kind, runs, kills, broken, seen.size(), mostAtOnce, beforeLastSave, afterLastSave);
        EXPECT_EQ(kills, runs) << kind;
        EXPECT_EQ(broken, 0) << kind;
        EXPECT_EQ(partial, 0) << "an unnamed temporary file was named before it was whole";
        EXPECT_EQ(Slurp(target), small) << kind;
        EXPECT_EQ(afterLastSave, beforeLastSave) << kind << ": the last save left a file or removed one";
        for (const std::string& name : temporaries())
            EXPECT_TRUE(seen.count(name) == 1 && name.size() == 12 && name.rfind(".t.hp.", 0) == 0)
                << kind << ": " << name << " is no temporary file of a killed save";
        fs::remove_all(folder);
    }
}

// A Ctrl-C, a kill or a hang-up that comes while the new file stands under a
// name of its own, before the rename that fails, removes that name too: the
// old file is whole and nothing is left beside it.
TEST_F(Streams, ASignalDuringAFailingRenameLeavesNothing)
{
    const std::string folder = root + "/folder", target = folder + "/t.hp";
    fs::create_directory(folder);
    const std::string earlier = korvane::ComposeTable(Lines({"=OLD EQU #1"})).bytes;
    struct Save { const char* how; std::vector<std::string> arguments; const char* program; };
    const Save saves[] = {
        {"convert", {"convert", examplePath, target}, KORVANE_CLI},
        {"the window's Save HP48 File", {"table", examplePath, target}, KORVANE_WINDOW_SAVES},
    };
    for (const Save& save : saves) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            Spit(target, earlier);
            Launch launch = Failing("rename", EIO, save.program);
            launch.environment.push_back("KORVANE_FAIL_SIGNAL=" + std::to_string(signal));
            const Ran ran = Cli(save.arguments, launch);
            EXPECT_EQ(ran.status, 128 + signal) << save.how << ", signal " << signal << ": " << ran.err;
            EXPECT_EQ(Slurp(target), earlier) << save.how << ", signal " << signal;
            EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"}) << save.how << ", signal " << signal;
        }
    }
}

// Two writers of one target, with unnamed or with named temporary files:
// neither takes the other's file, and the target is always one whole table.
TEST_F(Streams, ConcurrentWritersLeaveOneWholeResult)
{
    const std::string folder = root + "/folder";
    const std::string target = folder + "/t.hp";
    platform::TStringList other;
    for (int i = 0; i < 500; ++i)
        other.Append("=OTHER" + std::to_string(i) + " EQU #" + std::to_string(i));
    const std::string first = table;
    const std::string second = korvane::ComposeTable(other).bytes;

    for (const bool named : {false, true}) {
        const char* const kind = named ? "named" : "unnamed";
        fs::create_directory(folder);
        Spit(target, first);
        auto writer = [&](const platform::TStringList& list) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    platform::PreferNamedTemporaryFiles(named);
                    TRPLKorvane component(nullptr);
                    component.setFileName(target);
                    component.setListe(list);
                    for (int i = 0; i < 150; ++i)
                        component.setConvert(true);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            return pid;
        };
        const pid_t a = writer(lines), b = writer(other);
        int seenBroken = 0, reads = 0;
        for (int done = 0; done < 2;) {
            const std::string now = Slurp(target);
            seenBroken += now != first && now != second;
            ++reads;
            int status = 0;
            for (const pid_t pid : {a, b})
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind << ": a writer failed";
                    ++done;
                }
        }
        EXPECT_EQ(seenBroken, 0) << kind << ": in " << reads << " reads while both wrote";
        const std::string last = Slurp(target);
        EXPECT_TRUE(last == first || last == second) << kind;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"t.hp"}) << kind;
        fs::remove_all(folder);
    }
}

}  // namespace
