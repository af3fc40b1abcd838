// Every call that a save or a read makes, of every kind that fail_calls can
// fail, failed in turn with every errno from 1 to 133, through korvane-cli
// and the window's component: the command either lives through it with a
// whole result, or says the errno's own cause, never another's; the target
// is the old file or the whole new one, with no temporary beside it.
#include "SysUtils.h"
#include "composer.h"
#include "lists.h"
#include "reader.h"
#include "support.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace fault_support;
namespace fs = std::filesystem;

constexpr int kLastErrno = 133;
constexpr int kChildrenAtOnce = 8;
constexpr unsigned kMostSecondsOfARun = 20;  // a run that hangs is told as such

enum class Front { Cli, Window };
// Where the command writes: a file that exists, a new one, one reached
// through a linked folder, or standard output.
enum class Target { Existing, New, ThroughLink, Output };

struct Command {
    const char* slug;
    Front front;
    const char* verb;  // korvane-cli's command, or window_saves' mode
    Target target;
};

const Command kCommands[] = {
    {"ConvertOverATable", Front::Cli, "convert", Target::Existing},
    {"ConvertToANewTable", Front::Cli, "convert", Target::New},
    {"ConvertThroughALinkedFolder", Front::Cli, "convert", Target::ThroughLink},
    {"LoadOverAText", Front::Cli, "load", Target::Existing},
    {"LoadToANewText", Front::Cli, "load", Target::New},
    {"LoadToStandardOutput", Front::Cli, "load", Target::Output},
    {"Check", Front::Cli, "check", Target::Output},
    {"Info", Front::Cli, "info", Target::Output},
    {"WindowSaveHP48FileOverATable", Front::Window, "table", Target::Existing},
    {"WindowSaveHP48FileToANewTable", Front::Window, "table", Target::New},
    {"WindowLoadHP48File", Front::Window, "loadtable", Target::Output},
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.slug; }

bool ReadsText(const Command& c) { return std::strcmp(c.verb, "convert") == 0 || std::strcmp(c.verb, "table") == 0; }
bool WritesText(const Command& c) { return std::strcmp(c.verb, "load") == 0; }

// The texts that name an errno's own cause: the class library's for its
// code, or the system's words, and what the path is for the errors that
// mean it.
struct Texts {
    std::vector<std::string> window, cli;
};

std::map<int, Texts> MakeAllowedTexts()
{
    std::map<int, Texts> allowed;
    for (int error = 1; error <= kLastErrno; ++error) {
        const auto [window, cli] = TextsOf(error);
        allowed[error] = {{window}, {cli}};
        if (cli != window)
            allowed[error].cli.push_back(window);
    }
    auto add = [&](int error, std::initializer_list<const char*> cli, std::initializer_list<const char*> window) {
        allowed[error].cli.insert(allowed[error].cli.end(), cli.begin(), cli.end());
        allowed[error].window.insert(allowed[error].window.end(), window.begin(), window.end());
    };
    // A missing file or folder is the class library's path not found.
    add(ENOENT, {"Dossier introuvable", "Nom de fichier incorrect"}, {"Nom de fichier incorrect"});
    add(ENOTDIR, {"Nom de fichier incorrect"}, {});
    add(EACCES, {"Accès au dossier refusé"}, {});
    add(EPERM, {"Accès au dossier refusé"}, {});
    add(EISDIR, {"Est un dossier, pas un fichier"}, {});
    return allowed;
}

const std::map<int, Texts>& AllowedTexts()
{
    static const std::map<int, Texts> allowed = MakeAllowedTexts();
    return allowed;
}

const char kNotSynced[] = "mais son dossier n'est peut-être pas encore sur le disque : ";

// The inputs every run reads, and what a whole run writes.
struct Inputs {
    std::string text = Slurp(KORVANE_EXAMPLES "/entries.txt");
    std::string table = korvane::ComposeTable(korvane::ReadDefinitionFile(KORVANE_EXAMPLES "/entries.txt")).bytes;
    std::string loaded;  // the table loaded, in value order
    std::string earlierTable = korvane::ComposeTable(Lines({"=OLD EQU #1"})).bytes;
    std::string earlierText = "=OLD1\tEQU #00001 *\r\n";
    // -rw-r-----+ with nobody reading: an existing target hands it on.
    std::string acl = Acl({{kOwner, 6, kNoId}, {kUser, 4, kNobody}, {kGroup, 0, kNoId}, {kMask, 4, kNoId},
                           {kOthers, 0, kNoId}});
    Inputs()
    {
        platform::TStringList lines;
        lines = korvane::LoadList(korvane::TableBytes(table));
        loaded = lines.Text();
    }
};

const Inputs& TheInputs()
{
    static const Inputs inputs;
    return inputs;
}

// One run's files, in a folder of its own.
struct Scene {
    std::string input;       // the file read
    std::string folder;      // the target's folder
    std::string target;      // as the command names it; "-" for standard output
    std::string file;        // the target in its folder, "" when none
    std::string name;        // its name there
    std::optional<std::string> earlier;
    std::string written;     // a whole run's file
    bool attributes = false;  // whether the earlier file has an ACL and a user attribute
    std::vector<std::string> arguments;
    std::string report, counts;  // the shim's
};

Scene MakeScene(const Command& c, const std::string& root)
{
    const Inputs& in = TheInputs();
    Scene s;
    s.folder = root + "/folder";
    fs::create_directories(s.folder);
    s.report = root + "/failed";
    s.counts = root + "/counts";
    const bool readsText = ReadsText(c);
    s.input = root + (readsText ? "/entries.txt" : "/table.hp");
    Spit(s.input, readsText ? in.text : in.table);
    if (c.target == Target::Output) {
        s.target = "-";
    } else {
        const bool text = WritesText(c);
        s.name = c.target == Target::New ? (text ? "new.txt" : "new.hp") : (text ? "t.txt" : "t.hp");
        s.file = s.folder + "/" + s.name;
        s.target = s.file;
        s.written = text ? in.loaded : in.table;
        if (c.target != Target::New) {
            s.earlier = text ? in.earlierText : in.earlierTable;
            Spit(s.file, *s.earlier, 0640);
            s.attributes = SetAttribute(s.file, "system.posix_acl_access", in.acl)
                && SetAttribute(s.file, "user.korvane.note", "kept");
        }
        if (c.target == Target::ThroughLink) {
            fs::create_directory_symlink("folder", root + "/via");
            s.target = root + "/via/" + s.name;
        }
    }
    s.arguments = {c.verb, s.input};
    if (c.target != Target::Output)
        s.arguments.push_back(s.target);
    return s;
}

const char* Program(const Command& c) { return c.front == Front::Cli ? KORVANE_CLI : KORVANE_WINDOW_SAVES; }

std::string ErrnoName(int error)
{
    const char* name = ::strerrorname_np(error);
    return name ? name : std::to_string(error);
}

// The call to fail, and its errno.
struct Attempt {
    std::string kind;
    long nth = 0;
    int error = 0;
};

struct Finding {
    Attempt attempt;
    std::string call;     // the function and what it named, from the shim
    std::string problem;  // what went wrong, the same words for the same fault
    std::string said;
};

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text)
        out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return out + "\"";
}

// text as it reads in every run: the run's folder spelt RUN, and a pipe's,
// an unnamed file's or a temporary's own number or letters left out.
std::string Normalized(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
        text.replace(at, folder.size(), "RUN");
    static const std::regex pipe(R"(pipe:\[[0-9]+\])"), unnamed(R"(/#[0-9]+ \(deleted\))"),
        temporary(R"((/\.[^/ ]+\.)[A-Za-z0-9]{6}\b)");
    text = std::regex_replace(text, pipe, "pipe");
    text = std::regex_replace(text, unnamed, "/(unnamed)");
    return std::regex_replace(text, temporary, "$1XXXXXX");
}

// What is wrong with one run: nothing when it lived through the failure
// with a whole result or said the errno's own cause and kept the old file.
std::vector<std::string> Judge(const Command& c, const Scene& s, const Attempt& attempt, const Ran& ran,
                               const std::string& call, const std::string& baseline, std::string& said)
{
    std::vector<std::string> problems;
    const bool cli = c.front == Front::Cli;
    said = cli ? ran.err : ran.out;
    if (call.empty())
        problems.push_back("the call to fail was not made: the runs differ");
    const std::string what = call.substr(call.find(' ') + 1);
    const bool aboutInput = what == s.input;

    std::optional<std::string> now;
    if (!s.file.empty()) {
        struct stat st;
        if (::lstat(s.file.c_str(), &st) == 0)
            now = Slurp(s.file);
    }
    const bool replaced = now && *now == s.written;
    auto attributesKept = [&] {
        const Inputs& in = TheInputs();
        struct stat st {};
        ::stat(s.file.c_str(), &st);
        return (st.st_mode & 07777) == 0640
            && (!s.attributes
                || (Attribute(s.file, "system.posix_acl_access") == in.acl
                    && Attribute(s.file, "user.korvane.note") == "kept"));
    };

    if (ran.status == 0) {
        if (!said.empty() && cli)
            problems.push_back("succeeded but said something");
        if (ran.out != baseline)
            problems.push_back("succeeded with another output");
        if (!s.file.empty() && !replaced)
            problems.push_back("succeeded but the target is not the whole new file");
        // Not there when its open was tried: a new file, with a new file's mode.
        const bool seenMissing = attempt.kind == "openat" && attempt.error == ENOENT && what == s.file;
        if (replaced && s.earlier && !seenMissing && !attributesKept())
            problems.push_back("succeeded but the target lost its mode, ACL or attribute");
        // Only the folder's flush may fail unseen, where it cannot be made.
        if (attempt.kind == "fsync" && !(what == s.folder && (attempt.error == EINVAL || attempt.error == EROFS)))
            problems.push_back("succeeded though a flush failed");
        // A folder that may not be read cannot be flushed; any other refusal is told.
        if (attempt.kind == "openat" && what == s.folder + "/." && attempt.error != EACCES && attempt.error != EINTR)
            problems.push_back("succeeded though its folder could not be opened to flush it");
    } else if (ran.status == 1) {
        const Texts& texts = AllowedTexts().at(attempt.error);
        std::vector<std::string> allowed;
        const std::string shown = aboutInput ? s.input : s.target;
        auto line = [&](const std::string& text) {
            return cli ? "korvane-cli: " + shown + ": " + platform::DisplayText(text) + "\n" : text;
        };
        if (replaced) {
            // A file taken for new (none there, or its open told so) is
            // written, not replaced.
            const bool taken = !s.earlier || (attempt.kind == "openat" && attempt.error == ENOENT && what == s.file);
            const std::string done = taken ? "écrit" : "remplacé";
            for (const std::string& why : texts.window)
                allowed.push_back(line(cli ? "Fichier " + done + ", " + kNotSynced + why
                                           : "Le fichier " + s.file + " est " + done + ", " + kNotSynced + why));
        } else if (attempt.kind == "open" && s.earlier) {
            // A temporary that cannot be made beside the file: its folder refuses.
            for (const std::string& why : texts.window)
                allowed.push_back(line("Ne peut créer de fichier dans le dossier " + s.folder + " : " + why));
        } else {
            for (const std::string& text : cli ? texts.cli : texts.window)
                allowed.push_back(line(text));
        }
        // Taken for missing, the file then stands in the way of the new
        // one's name, which is never put over it unseen.
        if (attempt.kind == "openat" && attempt.error == ENOENT && what == s.file && s.earlier)
            for (const std::string& text : cli ? AllowedTexts().at(EEXIST).cli : AllowedTexts().at(EEXIST).window)
                allowed.push_back(line(text));
        // Reading the lines is the window's Open Text File, which keeps the
        // class library's stream messages; only the save's are judged here.
        const bool openTextFile = !cli && aboutInput && ReadsText(c);
        if (!openTextFile && std::find(allowed.begin(), allowed.end(), said) == allowed.end()) {
            std::string list;
            for (const std::string& a : allowed)
                list += (list.empty() ? "" : " or ") + Quoted(a);
            problems.push_back(std::string(replaced ? "replaced the target and " : "") + "said other than " + list);
        }
        if (cli && !ran.out.empty() && c.target != Target::Output)
            problems.push_back("failed but wrote on standard output");
        if (!replaced && !s.file.empty()) {
            if (s.earlier && now != s.earlier)
                problems.push_back(now ? "damaged the earlier file" : "lost the earlier file");
            else if (s.earlier && !attributesKept())
                problems.push_back("failed but changed the earlier file's mode, ACL or attribute");
            else if (!s.earlier && now)
                problems.push_back("failed but left a partial new file");
        }
    } else {
        problems.push_back("ended with status " + std::to_string(ran.status));
        if (now && *now != s.written && now != s.earlier)
            problems.push_back("damaged the target");
    }

    // Nothing else beside the target: no temporary, named or linked.
    if (!s.file.empty()) {
        std::error_code error;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(s.folder, error))
            if (entry.path().filename() != s.name)
                left.push_back(entry.path().filename().string());
        if (!left.empty())
            problems.push_back("left a temporary file");
    }
    return problems;
}

// The shim's counts, "KIND COUNT" a line.
std::map<std::string, long> ReadCounts(const std::string& path)
{
    std::map<std::string, long> counts;
    std::istringstream lines(Slurp(path));
    std::string kind;
    for (long n = 0; lines >> kind >> n;)
        counts[kind] = n;
    return counts;
}

// Runs job(i) for i below count, kChildrenAtOnce at a time.
template <class Job>
void InParallel(std::size_t count, const Job& job)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kChildrenAtOnce; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;)
                job(i);
        });
    for (std::thread& worker : workers)
        worker.join();
}

class InjectedCalls : public testing::TestWithParam<Command> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvane-injected-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        AllowedTexts();  // made once, before the threads
        TheInputs();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // A folder of the same depth and length for every run.
    std::string RunFolder(char kind, std::size_t i) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/%c%07zu", kind, i);
        return root + name;
    }
    std::string root;
};

TEST_P(InjectedCalls, EveryErrnoOfEveryCallLivesThroughItOrSaysItsOwnCause)
{
    const Command& c = GetParam();

    // The calls a whole run makes, counted in a run that fails none.
    const Scene counted = MakeScene(c, RunFolder('c', 0));
    Launch counting;
    counting.program = Program(c);
    counting.environment = {std::string("LD_PRELOAD=") + KORVANE_FAIL_CALLS, "KORVANE_FAIL_COUNT=" + counted.counts,
                            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    counting.alarmSeconds = kMostSecondsOfARun;
    const Ran whole = Cli(counted.arguments, counting);
    ASSERT_EQ(whole.status, 0) << whole.err << whole.out;
    if (c.front == Front::Cli) {
        ASSERT_EQ(whole.err, "");
    }
    if (!counted.file.empty()) {
        ASSERT_EQ(Slurp(counted.file), counted.written);
    }
    if ((std::strcmp(c.verb, "load") == 0 && c.target == Target::Output) || std::strcmp(c.verb, "loadtable") == 0) {
        ASSERT_EQ(whole.out, TheInputs().loaded);
    }
    const std::map<std::string, long> counts = ReadCounts(counted.counts);
    // A sweep of no calls would prove nothing.
    // A new file is linked straight to its name; another is renamed over.
    for (const char* kind : c.target == Target::Output ? std::vector<const char*>{"openat", "read"}
                            : c.target == Target::New  ? std::vector<const char*>{"open", "openat", "write", "fsync", "linkat", "read"}
                                                       : std::vector<const char*>{"open", "openat", "write", "fsync",
                                                                                  "rename", "read"})
        ASSERT_GT(counts.count(kind) ? counts.at(kind) : 0, 0) << kind << " was never called";
    if (c.target == Target::ThroughLink) {
        ASSERT_TRUE(counts.count("readlinkat")) << "the link was never read";
    }
    if (counted.attributes) {
        ASSERT_TRUE(counts.count("fsetxattr")) << "no attribute was handed on";
    }

    std::vector<Attempt> attempts;
    for (const auto& [kind, n] : counts)
        for (long nth = 1; nth <= n; ++nth)
            for (int error = 1; error <= kLastErrno; ++error)
                attempts.push_back({kind, nth, error});

    std::vector<std::vector<Finding>> found(attempts.size());
    InParallel(attempts.size(), [&](std::size_t i) {
        const Attempt& attempt = attempts[i];
        const std::string folder = RunFolder('j', i);
        try {
            const Scene s = MakeScene(c, folder);
            Launch launch = Failing(attempt.kind.c_str(), attempt.error, Program(c), attempt.nth);
            launch.environment.push_back("KORVANE_FAIL_REPORT=" + s.report);
            launch.alarmSeconds = kMostSecondsOfARun;
            const Ran ran = Cli(s.arguments, launch);
            std::string call = Slurp(s.report);
            if (!call.empty() && call.back() == '\n')
                call.pop_back();
            std::string said;
            for (std::string& problem : Judge(c, s, attempt, ran, call, whole.out, said))
                found[i].push_back({attempt, Normalized(call, folder), Normalized(problem, folder), Normalized(said, folder)});
        } catch (const std::exception& e) {
            found[i].push_back({attempt, "", std::string("the run could not be set up: ") + e.what(), ""});
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });

    // One failure for each call and fault, with the errnos that meet it.
    std::map<std::tuple<std::string, long, std::string>, std::vector<const Finding*>> grouped;
    for (const std::vector<Finding>& findings : found)
        for (const Finding& f : findings)
            grouped[{f.attempt.kind, f.attempt.nth, f.problem.substr(0, f.problem.find(" other than "))}].push_back(&f);
    for (const auto& [key, findings] : grouped) {
        const auto& [kind, nth, problem] = key;
        std::ostringstream errnos, examples;
        std::set<std::string> calls;
        for (const Finding* f : findings) {
            errnos << ' ' << ErrnoName(f->attempt.error);
            calls.insert(f->call);
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(findings.size(), 3); ++i)
            examples << "\n  " << ErrnoName(findings[i]->attempt.error) << ": " << findings[i]->problem
                     << "; said " << Quoted(findings[i]->said);
        std::string callText;
        for (const std::string& call : calls)
            callText += (callText.empty() ? "" : ", ") + call;
        ADD_FAILURE() << kind << " call " << nth << " (" << callText << ") " << problem << ", for "
                      << findings.size() << " errnos:" << errnos.str() << examples.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, InjectedCalls, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.slug); });

}  // namespace
