// The file faults that Windows can meet, through the component, the text
// save the window uses and korvane-cli.exe: each gives its code, and the
// earlier file is either whole or replaced by the whole new one, with no
// temporary file left beside it. Names go to the system as UTF-16, so
// folders and files named outside the ANSI code page work too.
#include "Files.h"
#include "SysUtils.h"
#include "composer.h"
#include "definitiontext.h"
#include "reader.h"
#include "rplkorvane.h"
#include "tablefile.h"
#include "textfile.h"
#include "lists.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvane::TRPLKorvane;

constexpr int kNotATable = -1;

// Paths as the tool takes them: UTF-8 bytes.
std::string U8(const fs::path& path)
{
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

std::string u8s(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

fs::path FromU8(const std::string& bytes)
{
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetReadOnly(const fs::path& path, bool readOnly)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    ::SetFileAttributesW(path.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

platform::TStringList Lines(std::initializer_list<const char*> lines)
{
    platform::TStringList list;
    for (const char* line : lines)
        list.Append(line);
    return list;
}

// A fresh folder under the user's temporary folder, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::random_device seed;
        root_ = fs::temp_directory_path() / ("korvane-win-" + std::to_string(seed()));
        fs::create_directories(root_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
            SetReadOnly(entry.path(), false);
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

struct CliRun {
    DWORD status = 0xFFFFFFFF;
    std::string out, err;
};

// korvane-cli.exe lies beside the test program.
fs::path CliPath()
{
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return fs::path(self).parent_path() / KORVANE_CLI;
}

HANDLE InheritableFile(const fs::path& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs korvane-cli.exe with UTF-8 arguments, through a wide command line as
// a Windows shell would start it; standard streams go through files.
CliRun Cli(const fs::path& scratch, const std::vector<std::string>& arguments)
{
    std::wstring command = L"\"" + CliPath().wstring() + L"\"";
    for (const std::string& a : arguments)
        command += L" \"" + FromU8(a).wstring() + L"\"";
    const fs::path outPath = scratch / "cli.out", errPath = scratch / "cli.err";
    const HANDLE out = InheritableFile(outPath), err = InheritableFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    CliRun run;
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &run.status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

const std::string kEarlier = korvane::ComposeTable(Lines({"=OLD1 EQU #1", "=OLD2 EQU #2"})).bytes;
// What the command line's load replaces: a text, since it will not write
// a text over a table.
const std::string kEarlierText = "=OLD1\tEQU #00001 *\r\n";
const std::vector<std::string> kEarlierLines = {"=OLD1\tEQU #00001 *", "=OLD2\tEQU #00002 *"};

// The folder and target of one case.
struct Scene {
    fs::path root;    // scratch folder, inputs inside
    fs::path folder;  // where the target lives
    fs::path target;
    std::optional<std::string> earlier;  // the target's bytes before, if it was a file
    bool textTarget = false;  // the earlier file is a text rather than a table
    HANDLE holder = INVALID_HANDLE_VALUE;  // another program's handle on the target
    std::string skip;
};

void InFolder(Scene& s) { s.target = s.folder / (s.textTarget ? "t.txt" : "t.hp"); }
void WithEarlier(Scene& s)
{
    InFolder(s);
    s.earlier = s.textTarget ? kEarlierText : kEarlier;
    Spit(s.target, *s.earlier);
}

// A volume that the harness prepared (Windows has none at hand to fill):
// the folder that variable names holds an earlier t.hp and t.txt.
void OnVolume(Scene& s, const char* variable)
{
    const char* folder = std::getenv(variable);
    if (!folder || !*folder) {
        s.skip = std::string(variable) + " names no such volume";
        return;
    }
    s.folder = FromU8(folder);
    InFolder(s);
    s.earlier = Slurp(s.target);
    if (s.earlier->empty())
        s.skip = std::string("the volume of ") + variable + " holds no earlier t.hp and t.txt";
}

enum class Fails { No, AtOpening, InWrite, ForTheFolder };

struct Case {
    const char* name;
    void (*setUp)(Scene&);
    int writeCode;  // 0 when the write succeeds
    Fails fails;    // where the write fails: at the opening, after it, or refused for its folder
    int loadCode;   // 0 when the target loads, kNotATable, or the load's code
};

const Case kCases[] = {
    {"NewFile", InFolder, 0, Fails::No, 2},
    {"ExistingFile", [](Scene& s) { WithEarlier(s); }, 0, Fails::No, 0},
    {"ReadOnlyTarget", [](Scene& s) {
         WithEarlier(s);
         SetReadOnly(s.target, true);
     }, 5, Fails::AtOpening, 0},
    {"MissingFolder", [](Scene& s) { s.target = s.folder / "missing" / "t.hp"; }, 3, Fails::AtOpening, 3},
    {"FolderGivenAsFile", [](Scene& s) {
         InFolder(s);
         fs::create_directory(s.target);
         Spit(s.target / "inside", "kept");
     }, 5, Fails::AtOpening, 5},
    {"TargetHeldOpen", [](Scene& s) {
         // Another program reads and writes it but lets no one remove it:
         // the new content is complete before the target can be replaced.
         WithEarlier(s);
         s.holder = ::CreateFileW(s.target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         if (s.holder == INVALID_HANDLE_VALUE)
             s.skip = "cannot hold the target open";
     }, platform::iocode::kSystemError, Fails::InWrite, 0},
    // A volume with no byte free: the temporary file is made, its write fails.
    {"FullDisk", [](Scene& s) { OnVolume(s, "KORVANE_FULL_FOLDER"); }, 101, Fails::InWrite, 0},
    // A volume with no file free: the target may be written, but in place a
    // failure would destroy it, so the write is refused for its folder.
    // (Windows refuses new files to a folder through its access rights,
    // which Wine does not apply; a volume out of files is the same refusal.)
    {"FolderTakesNoFile", [](Scene& s) { OnVolume(s, "KORVANE_NO_FILE_FOLDER"); }, 101, Fails::ForTheFolder, 0},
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

// What a failed write says through the component, and through the text save.
std::string ComponentMessage(const Case& c, const Scene& scene)
{
    switch (c.fails) {
    case Fails::No: return "";
    case Fails::ForTheFolder: return platform::EFolderCreateError(U8(scene.folder), c.writeCode).Message();
    // The one system error here: another program holds the target.
    default: return platform::InOutErrorMessage(c.writeCode, ERROR_SHARING_VIOLATION);
    }
}

std::string TextMessage(const Case& c, const Scene& scene)
{
    switch (c.fails) {
    case Fails::No: return "";
    case Fails::AtOpening: return "Ne peut créer le fichier " + U8(scene.target);
    case Fails::InWrite: return "Erreur d'écriture dans le flux";
    case Fails::ForTheFolder: return ComponentMessage(c, scene);
    }
    return "";
}

// korvane-cli's standard error, as on other systems: where the window says
// only that a step failed, it says what the target is.
std::string CliMessage(const Case& c, const Scene& scene)
{
    if (c.fails == Fails::No)
        return "";
    std::string message = ComponentMessage(c, scene);
    if (std::string(c.name) == "MissingFolder")
        message = "Dossier introuvable";
    else if (std::string(c.name) == "FolderGivenAsFile")
        message = "Est un dossier, pas un fichier";
    return "korvane-cli: " + U8(scene.target) + ": " + platform::DisplayText(message) + "\n";
}

class FileFault : public testing::TestWithParam<std::tuple<Case, Path>> {
protected:
    void SetUp() override
    {
        scene.root = scratch.Root();
        scene.folder = scene.root / "folder";
        fs::create_directory(scene.folder);
        examplePath = scene.root / "entries.txt";
        Spit(examplePath, Slurp(KORVANE_EXAMPLES "/entries.txt"));
        lines = korvane::ReadDefinitionFile(U8(examplePath));
        ASSERT_GT(lines.Count(), 20);
        newTable = korvane::ComposeTable(lines).bytes;
        inputTable = scene.root / "input.hp";
        Spit(inputTable, newTable);
        newText = lines.Text();
        platform::TStringList loaded;
        loaded = korvane::LoadList(korvane::TableBytes(newTable));
        loadedText = loaded.Text();
        scene.textTarget = std::get<1>(GetParam()) == Path::CliLoad;
        std::get<0>(GetParam()).setUp(scene);
    }

    void TearDown() override
    {
        if (scene.holder != INVALID_HANDLE_VALUE)
            ::CloseHandle(scene.holder);
    }

    // The attempt's own temporaries are dot-named beside the target.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        const std::string prefix = "." + U8(scene.target.filename()) + ".";
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(scene.target.parent_path(), ignored))
            if (U8(entry.path().filename()).rfind(prefix, 0) == 0)
                found.push_back(U8(entry.path().filename()));
        return found;
    }

    // A write either replaced the target whole or left it as it was.
    void ExpectTargetWholeOrNew(const std::string& written, bool succeeded) const
    {
        std::error_code ignored;
        if (fs::is_directory(scene.target, ignored)) {
            EXPECT_EQ(Slurp(scene.target / "inside"), "kept");
            return;
        }
        if (succeeded)
            EXPECT_EQ(Slurp(scene.target), written);
        else if (scene.earlier)
            EXPECT_EQ(Slurp(scene.target), *scene.earlier) << "the earlier file changed";
        else
            EXPECT_FALSE(fs::exists(scene.target, ignored)) << "a failed write left a file";
    }

    Scratch scratch;
    Scene scene;
    fs::path examplePath, inputTable;
    platform::TStringList lines;
    std::string newTable, newText, loadedText;
};

TEST_P(FileFault, GivesItsCodeAndLosesNoFile)
{
    const auto& [c, path] = GetParam();
    if (!scene.skip.empty())
        GTEST_SKIP() << scene.skip;
    const bool ok = c.fails == Fails::No;
    const std::string target = U8(scene.target);
    const std::string codeMessage = ComponentMessage(c, scene);
    const std::string textMessage = TextMessage(c, scene);

    switch (path) {
    case Path::ComponentConvert: {
        TRPLKorvane component(nullptr);
        component.setListe(lines);
        component.setFileName(target);
        component.setMoyenne("earlier");
        std::string said;
        try {
            component.setConvert(true);
        } catch (const platform::Exception& e) {
            said = e.Message();
        }
        EXPECT_EQ(said, codeMessage);
        if (ok)
            EXPECT_NE(component.moyenne(), "earlier");
        else
            EXPECT_EQ(component.moyenne(), "earlier");
        ExpectTargetWholeOrNew(newTable, ok);
        break;
    }
    case Path::ComponentLoad: {
        TRPLKorvane component(nullptr);
        component.setListe(Lines({"=KEPT"}));
        component.setFileName(target);
        std::string said;
        try {
            component.setLoad(true);
        } catch (const platform::Exception& e) {
            said = e.Message();
        }
        for (int i = 0; i < component.liste().Count(); ++i)
            said += "|" + component.liste()[i];
        if (c.loadCode == 0)
            EXPECT_EQ(said, "|" + kEarlierLines[0] + "|" + kEarlierLines[1]);
        else if (c.loadCode == kNotATable)
            EXPECT_EQ(said, korvane::NotATable(target).Message() + "|=KEPT");
        else
            EXPECT_EQ(said, platform::InOutErrorMessage(c.loadCode) + "|=KEPT");
        ExpectTargetWholeOrNew("", false);
        break;
    }
    case Path::SaveTextFile: {
        std::string said;
        try {
            platform::SaveTextFile(target, newText);
        } catch (const platform::Exception& e) {
            said = e.Message();
        }
        EXPECT_EQ(said, textMessage);
        ExpectTargetWholeOrNew(newText, ok);
        break;
    }
    case Path::CliConvert:
    case Path::CliLoad: {
        const CliRun run = path == Path::CliConvert ? Cli(scene.root, {"convert", U8(examplePath), target})
                                                    : Cli(scene.root, {"load", U8(inputTable), target});
        EXPECT_EQ(run.status, ok ? 0u : 1u) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, CliMessage(c, scene));
        ExpectTargetWholeOrNew(path == Path::CliConvert ? newTable : loadedText, ok);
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

// The folder and name of the file a path leads to, as the system resolves it.
fs::path FinalPlace(const fs::path& path)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring final(32768, L'\0');
    final.resize(::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0));
    ::CloseHandle(handle);
    return fs::path(final).parent_path().filename() / fs::path(final).filename();
}

TEST(SymbolicLinks, ASaveReplacesTheFileALinkLeadsTo)
{
    // sa\NAME.hp -> ..\sb\NAME.hp, made by the harness on the host's side:
    // Wine makes no symbolic link of its own.
    const char* folder = std::getenv("KORVANE_LINK_FOLDER");
    if (!folder || !*folder)
        GTEST_SKIP() << "KORVANE_LINK_FOLDER names no folder of links";
    const fs::path links = FromU8(folder);
    Scratch scratch;
    const fs::path example = scratch.Root() / "entries.txt", input = scratch.Root() / "input.hp";
    Spit(example, Slurp(KORVANE_EXAMPLES "/entries.txt"));
    const platform::TStringList lines = korvane::ReadDefinitionFile(U8(example));
    const std::string table = korvane::ComposeTable(lines).bytes;
    Spit(input, table);
    platform::TStringList loaded;
    loaded = korvane::LoadList(korvane::TableBytes(table));

    struct Save { const char* name; std::function<std::string(const std::string&)> run; std::string written; };
    const Save saves[] = {
        {"component", [&](const std::string& link) {
             TRPLKorvane component(nullptr);
             component.setListe(lines);
             component.setFileName(link);
             component.setConvert(true);
             return std::string();
         }, table},
        {"text", [&](const std::string& link) {
             platform::SaveTextFile(link, "text");
             return std::string();
         }, "text"},
        {"convert", [&](const std::string& link) { return Cli(scratch.Root(), {"convert", U8(example), link}).err; },
         table},
        {"load", [&](const std::string& link) { return Cli(scratch.Root(), {"load", U8(input), link}).err; },
         loaded.Text()},
    };
    for (const Save& save : saves) {
        const fs::path link = links / "sa" / (std::string(save.name) + ".hp");
        const fs::path real = links / "sb" / (std::string(save.name) + ".hp");
        if (Slurp(real) != "earlier")
            GTEST_SKIP() << "the harness made no fresh " << U8(real);
        EXPECT_EQ(save.run(U8(link)), "") << save.name;
        EXPECT_EQ(Slurp(real), save.written) << save.name << ": the file the link leads to";
        EXPECT_EQ(FinalPlace(link), fs::path("sb") / real.filename()) << save.name << ": the link is no link now";
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(links / "sa"))
        names.push_back(U8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"component.hp", "convert.hp", "load.hp", "text.hp"}));
}

// Names outside any ANSI code page, with spaces, through every way in.
class UnicodeNames : public testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch.Root() / u8"d é 日本";
        fs::create_directory(folder);
        text = folder / u8"défs.txt";
        Spit(text, Slurp(KORVANE_EXAMPLES "/entries.txt"));
        lines = korvane::ReadDefinitionFile(U8(text));
        ASSERT_GT(lines.Count(), 20);
    }

    // The names the system holds, as UTF-8.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(U8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    Scratch scratch;
    fs::path folder, text;
    platform::TStringList lines;
};

TEST_F(UnicodeNames, FileLayerReachesTheNamedFile)
{
    const std::string saved = U8(folder / u8"é 日本.txt");
    platform::SaveTextFile(saved, "=A\tEQU #00001 *\r\n");
    EXPECT_EQ(platform::ReadTextFile(saved), "=A\tEQU #00001 *\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{u8s(u8"défs.txt"), u8s(u8"é 日本.txt")}));

    TRPLKorvane component(nullptr);
    component.setListe(lines);
    component.setFileName(U8(folder / u8"table 日本.hp"));
    component.setConvert(true);
    EXPECT_EQ(Slurp(folder / u8"table 日本.hp"), korvane::ComposeTable(lines).bytes);
    component.setListe(Lines({"=KEPT"}));
    component.setLoad(true);
    EXPECT_EQ(component.liste().Count(), lines.Count());

    try {
        platform::ReadFileUpTo(U8(folder / u8"absent é.hp"), 10);
        ADD_FAILURE() << "opened a missing file";
    } catch (const platform::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), platform::iocode::kFileNotFound);
    }
}

TEST_F(UnicodeNames, CommandLineTakesThemFromTheWideCommandLine)
{
    const std::string table = U8(folder / u8"table 日本.hp"), back = U8(folder / u8"é.txt");
    const CliRun convert = Cli(scratch.Root(), {"convert", U8(text), table});
    ASSERT_EQ(convert.status, 0u) << convert.err;
    EXPECT_EQ(convert.err, "");
    EXPECT_EQ(Slurp(FromU8(table)), korvane::ComposeTable(lines).bytes);

    const CliRun load = Cli(scratch.Root(), {"load", table, back});
    ASSERT_EQ(load.status, 0u) << load.err;
    platform::TStringList loaded;
    loaded = korvane::LoadList(korvane::TableBytes(Slurp(FromU8(table))));
    EXPECT_EQ(Slurp(FromU8(back)), loaded.Text());
    EXPECT_EQ(Names(), (std::vector<std::string>{u8s(u8"défs.txt"), u8s(u8"table 日本.hp"), u8s(u8"é.txt")}));

    // A message names the file in the bytes it was given.
    const std::string missing = U8(folder / u8"absent 日本.txt");
    const CliRun refused = Cli(scratch.Root(), {"convert", missing, table});
    EXPECT_EQ(refused.status, 1u);
    EXPECT_NE(refused.err.find(missing), std::string::npos) << refused.err;
}

}  // namespace
