// Failing disks and refused files, met through the component, the text save
// the window uses and korvane-cli: each fault gives its message, and the
// earlier file is either whole or replaced by the whole new one, with no
// temporary file left beside it.
#include "Files.h"
#include "SysUtils.h"
#include "definitiontext.h"
#include "rplkorvane.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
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

constexpr uid_t kNobody = 65534;
constexpr int kNotATable = -1;

bool IsRoot() { return ::geteuid() == 0; }

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Spit(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(path.c_str(), mode);
}

platform::TStringList Lines(std::initializer_list<const char*> lines)
{
    platform::TStringList list;
    for (const char* line : lines)
        list.Append(line);
    return list;
}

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

enum class Path { ComponentConvert, ComponentLoad, SaveTextFile, CliConvert, CliLoad };

std::string PathName(Path p)
{
    switch (p) {
    case Path::ComponentConvert: return "ComponentConvert";
    case Path::ComponentLoad: return "ComponentLoad";
    case Path::SaveTextFile: return "SaveTextFile";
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
        korvane::ReadTable(newTable, inputTable, loaded);
        loadedText = loaded.Text();  // value order, as load gives it

        std::get<0>(GetParam()).setUp(scene);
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
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }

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

// What korvane-cli writes on standard error for a failure with message on
// path: every expected CLI message is made here.
std::string CliSays(const std::string& path, const std::string& message)
{
    (void)path;
    return message.empty() ? "" : "korvane-cli: " + platform::DisplayText(message) + "\n";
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
    case Path::ComponentConvert: {
        const Outcome o = InChild(scene, [&] {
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
            for (int i = 0; i < component.liste().Count(); ++i)
                said += "|" + component.liste()[i];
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
    case Path::SaveTextFile: {
        const Outcome o = InChild(scene, [&] {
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
        EXPECT_EQ(o.said, CliSays(scene.target, componentMessage));
        ExpectTargetWholeOrNew(scene, newTable, ok);
        break;
    }
    case Path::CliLoad: {
        const Outcome o = RunCli(scene, {"load", inputTable, scene.target});
        if (o.status == 127)
            GTEST_SKIP() << "korvane-cli cannot be run by the case's user";
        EXPECT_EQ(o.status, ok ? 0 : 1);
        EXPECT_EQ(o.said, CliSays(scene.target, textMessage));
        ExpectTargetWholeOrNew(scene, loadedText, ok);
        break;
    }
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFault,
    testing::Combine(testing::ValuesIn(kCases),
                     testing::Values(Path::ComponentConvert, Path::ComponentLoad, Path::SaveTextFile,
                                     Path::CliConvert, Path::CliLoad)),
    [](const testing::TestParamInfo<FileFault::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + PathName(std::get<1>(info.param));
    });

}  // namespace
