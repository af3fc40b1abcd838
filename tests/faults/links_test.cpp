// Links met in any part of a save's path, and a name swapped under running
// saves: the protected_symlinks rule holds for every link followed, whatever
// the kernel's setting, and a save writes no file but the one it found.
#include "Files.h"
#include "SysUtils.h"
#include "rplkorvane.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fault_support {

namespace {

namespace fs = std::filesystem;
using korvane::TRPLKorvane;

using Clock = std::chrono::steady_clock;

constexpr uid_t kRoot = 0, kThird = 65533;
const std::string kRefusedLink = "Ne suit pas le lien symbolique";
const std::string kForeign = " : il appartient à un autre utilisateur, dans un dossier partagé";
const std::string kNotRegular = "ce n'est pas un fichier ordinaire";
const std::string kCliNotRegular = "Est un tube ou une socket, pas un fichier.";

// fs.protected_symlinks at 0 while it lives, where it may be set, so that
// only the tool's own rule stands between a save and a planted link.
class KernelFollowsEveryLink {
public:
    KernelFollowsEveryLink() : earlier_(Slurp(kSetting))
    {
        if (!earlier_.empty() && earlier_ != "0\n")
            restore_ = Set("0\n");
    }
    ~KernelFollowsEveryLink()
    {
        if (restore_)
            Set(earlier_);
    }
    KernelFollowsEveryLink(const KernelFollowsEveryLink&) = delete;
    KernelFollowsEveryLink& operator=(const KernelFollowsEveryLink&) = delete;

    bool Holds() const { return Slurp(kSetting) == "0\n"; }

private:
    static bool Set(const std::string& value)
    {
        const int fd = ::open(kSetting, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool set = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
        ::close(fd);
        return set;
    }

    static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
    std::string earlier_;
    bool restore_ = false;
};

// Everything under a folder, links unfollowed: each name's kind, mode and
// owner on a first line, then a file's bytes or a link's text.
using Tree = std::map<std::string, std::string>;

std::string Head(const std::string& kind, mode_t mode, uid_t uid, gid_t gid)
{
    char head[64];
    std::snprintf(head, sizeof head, "%s %04o %u:%u\n", kind.c_str(), static_cast<unsigned>(mode & 07777),
                  static_cast<unsigned>(uid), static_cast<unsigned>(gid));
    return head;
}

Tree TreeOf(const std::string& folder)
{
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        const char* kind = S_ISLNK(st.st_mode) ? "link" : S_ISDIR(st.st_mode) ? "folder"
            : S_ISREG(st.st_mode) ? "file" : "other";
        std::string what = Head(kind, st.st_mode, st.st_uid, st.st_gid);
        if (S_ISLNK(st.st_mode))
            what += fs::read_symlink(path).string();
        else if (S_ISREG(st.st_mode))
            what += Slurp(path);
        tree[path.substr(folder.size() + 1)] = what;
    }
    return tree;
}

// The names whose entries differ, with the first lines of both: short
// enough to read in a failure, where the trees would not be.
std::vector<std::string> Differences(const Tree& expected, const Tree& found)
{
    auto head = [](const Tree& tree, const std::string& name) {
        const auto it = tree.find(name);
        return it == tree.end() ? std::string("nothing") : it->second.substr(0, it->second.find('\n'));
    };
    std::set<std::string> names;
    for (const Tree* tree : {&expected, &found})
        for (const auto& [name, what] : *tree)
            names.insert(name);
    std::vector<std::string> differences;
    for (const std::string& name : names) {
        const auto a = expected.find(name), b = found.find(name);
        if (a != expected.end() && b != found.end() && a->second == b->second)
            continue;
        const bool sameHeads = head(expected, name) == head(found, name);
        differences.push_back(name + ": " + head(expected, name) + " expected, " + head(found, name)
                              + (sameHeads ? " with other bytes" : ""));
    }
    return differences;
}

// What a save said, and whether it failed.
struct Said {
    int status = 0;
    std::string text;
};

// A save from one of the front ends, to a target whose last part is name.
struct Save {
    const char* how;
    const char* name;
    bool cli;
    std::function<Said(const std::string& target)> run;
    std::string written;
};

// A link: where it is and its text, both under the scene's folder, where
// a text's leading "$" stands for that folder and "{name}" for the save's
// target name. planted: the case's link owner's, else the saver's.
struct Link {
    const char* at;
    const char* to;
    bool planted;
};

// A path through links to a save's target.
struct Way {
    const char* name;
    std::vector<Link> links;
    const char* target;
    const char* refused;  // the first link refused when the planted ones are
    const char* landsIn;  // the folder the save lands in when all are followed
};

// The folder the planted links are in, and who owns them.
struct Variant {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool followed;
};

const Variant kVariants[] = {
    {"another user's links in a sticky folder", 01777, kRoot, kNobody, false},
    {"a third user's links in another user's sticky folder", 01777, kNobody, kThird, false},
    {"the saver's own links", 01777, kNobody, kRoot, true},
    {"the folder owner's links", 01777, kNobody, kNobody, true},
    {"a folder that is not sticky", 0777, kRoot, kNobody, true},
    {"a sticky folder not open to all", 01775, kRoot, kNobody, true},
};

const std::string kText = "=A\tEQU #00001 *\r\n";
const std::string kEarlierText = "=OLD1\tEQU #00001 *\r\n";

class LinksOnTheWay : public Streams {
protected:
    // korvane-cli's convert and load, and the window's Save HP48 File and
    // Save Text File; two replace a file, two make one.
    std::vector<Save> Saves() const
    {
        auto window = [](const std::function<void()>& save) {
            try {
                save();
            } catch (const platform::Exception& e) {
                return Said{1, e.Message()};
            }
            return Said{};
        };
        return {
            {"convert", "out.hp", true, [this](const std::string& target) {
                 const Ran ran = Cli({"convert", examplePath, target});
                 return Said{ran.status, ran.err};
             }, table},
            {"load", "new.txt", true, [this](const std::string& target) {
                 const Ran ran = Cli({"load", tablePath, target});
                 return Said{ran.status, ran.err};
             }, loadedText},
            {"Save HP48 File", "new.hp", false, [this, window](const std::string& target) {
                 return window([&] {
                     TRPLKorvane component(nullptr);
                     component.setListe(lines);
                     component.setFileName(target);
                     component.setConvert(true);
                 });
             }, table},
            {"Save Text File", "out.txt", false, [window](const std::string& target) {
                 return window([&] { platform::SaveTextFile(target, kText); });
             }, kText},
        };
    }

    // scene/shared, the planted links' folder; scene/victim and
    // scene/victim/sub, root's, with a table and a text in each.
    void MakeScene(const Variant& v)
    {
        scene = root + "/scene";
        fs::create_directory(scene);
        const std::string shared = scene + "/shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), v.folderOwner, v.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), v.folderMode), 0);
        for (const std::string& folder : {scene + "/victim", scene + "/victim/sub"}) {
            fs::create_directory(folder);
            ::chmod(folder.c_str(), 0755);
            Spit(folder + "/out.hp", earlierTable);
            Spit(folder + "/out.txt", kEarlierText);
        }
    }

    std::string InScene(std::string text, const std::string& name) const
    {
        if (!text.empty() && text[0] == '$')
            text = scene + text.substr(1);
        for (std::size_t at; (at = text.find("{name}")) != std::string::npos;)
            text.replace(at, 6, name);
        return text;
    }

    // Every save along the way: refused with its message and nothing
    // changed anywhere, or landed where the kernel puts it, links kept.
    void ExpectSaves(const Way& way, const Variant& v)
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        for (const Save& save : Saves()) {
            const std::string what = std::string(way.name) + ", " + v.name + ", " + save.how;
            MakeScene(v);
            if (HasFatalFailure())
                return;
            for (const Link& link : way.links) {
                const std::string at = scene + "/" + InScene(link.at, save.name);
                ASSERT_EQ(::symlink(InScene(link.to, save.name).c_str(), at.c_str()), 0) << what;
                const uid_t owner = link.planted ? v.linkOwner : kRoot;
                ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << what;
            }
            const std::string target = scene + "/" + InScene(way.target, save.name);
            const Tree before = TreeOf(root);

            const Said said = save.run(target);

            const Tree after = TreeOf(root);
            if (v.followed) {
                EXPECT_EQ(said.status, 0) << what;
                EXPECT_EQ(said.text, "") << what;
                Tree expected = before;
                const std::string landed = "scene/" + std::string(way.landsIn) + "/" + save.name;
                const auto earlier = before.find(landed);
                const std::string head = earlier != before.end()
                    ? earlier->second.substr(0, earlier->second.find('\n') + 1)
                    : Head("file", 0666 & ~mask, kRoot, kRoot);
                expected[landed] = head + save.written;
                EXPECT_EQ(Differences(expected, after), std::vector<std::string>{}) << what;
            } else {
                const std::string link = scene + "/" + way.refused;
                const std::string refusal = kRefusedLink + " " + link + kForeign;
                EXPECT_EQ(said.status, 1) << what;
                if (save.cli)
                    EXPECT_EQ(said.text, CliSays(target, link == target ? kRefusedLink + kForeign : refusal)) << what;
                else
                    EXPECT_EQ(said.text, refusal) << what;
                EXPECT_EQ(Differences(before, after), std::vector<std::string>{}) << what;
            }
            fs::remove_all(scene);
        }
    }

    const std::string earlierTable = korvane::ComposeTable(Lines({"=OLD1 EQU #1", "=OLD2 EQU #2"})).bytes;
    std::string scene;
};

TEST_F(LinksOnTheWay, PlantedInAnyPartOfThePathAreFollowedOnlyAsTheKernelWould)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give links to other users";
    const KernelFollowsEveryLink kernel;
    RecordProperty("kernel_follows_every_link", kernel.Holds() ? "yes" : "no");
    const Way ways[] = {
        {"a folder link", {{"shared/dirlink", "$/victim", true}},
         "shared/dirlink/{name}", "shared/dirlink", "victim"},
        {"a chain of folder links", {{"shared/a", "$/shared/b", true}, {"shared/b", "$/victim", true}},
         "shared/a/{name}", "shared/a", "victim"},
        {"the saver's link to a planted one", {{"shared/mine", "$/shared/b", false}, {"shared/b", "$/victim", true}},
         "shared/mine/{name}", "shared/b", "victim"},
        {"a folder link amid the path", {{"shared/dirlink", "$/victim", true}},
         "shared/dirlink/sub/{name}", "shared/dirlink", "victim/sub"},
        {"the saver's folder link elsewhere, through a planted one",
         {{"via", "$/shared/dirlink/sub", false}, {"shared/dirlink", "$/victim", true}},
         "via/{name}", "shared/dirlink", "victim/sub"},
        {"the saver's link to the file elsewhere, through a planted one",
         {{"via-{name}", "$/shared/dirlink/{name}", false}, {"shared/dirlink", "$/victim", true}},
         "via-{name}", "shared/dirlink", "victim"},
    };
    for (const Way& way : ways)
        for (const Variant& v : kVariants)
            ExpectSaves(way, v);
}

// A refused link is refused before anything is read through it: a look at
// what a save would replace, to keep it from the other kind, comes after the
// link rule and through the one open the rule let pass, or the refusal would
// tell what root's file holds.
TEST_F(LinksOnTheWay, ARefusedLinkIsNeverReadThrough)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give links to other users";
    const Variant& v = kVariants[0];
    for (const Save& save : Saves()) {
        MakeScene(v);
        ASSERT_FALSE(HasFatalFailure());
        // What the save would refuse to replace if it got there.
        const bool table = std::string_view(save.name).ends_with(".hp");
        const std::string victim = scene + "/victim/" + (table ? "out.txt" : "out.hp");
        const std::string target = scene + "/shared/" + save.name;
        ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
        ASSERT_EQ(::lchown(target.c_str(), v.linkOwner, v.linkOwner), 0);
        const Tree before = TreeOf(root);
        const Said said = save.run(target);
        EXPECT_EQ(said.status, 1) << save.how;
        const std::string refusal = kRefusedLink + " " + target + kForeign;
        EXPECT_EQ(said.text, save.cli ? CliSays(target, kRefusedLink + kForeign) : refusal) << save.how;
        EXPECT_EQ(Differences(before, TreeOf(root)), std::vector<std::string>{}) << save.how;
        fs::remove_all(scene);
    }
}

TEST_F(LinksOnTheWay, RelativeOnesAndDotDotLandWhereTheKernelPutsThem)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to give the shared folder to another user";
    const KernelFollowsEveryLink kernel;
    // ".." goes up from where the links led, never from how the path reads.
    const Way ways[] = {
        {"a relative folder link", {{"shared/up", "../victim", false}}, "shared/up/{name}", "", "victim"},
        {"a link whose text has .. inside", {{"shared/up", "../victim/sub/..", false}},
         "shared/up/{name}", "", "victim"},
        {".. after a folder link", {{"shared/deep", "../victim/sub", false}}, "shared/deep/../{name}", "", "victim"},
        {"a chain of relative links", {{"shared/r1", "r2", false}, {"shared/r2", "./../victim/sub", false}},
         "shared/r1/{name}", "", "victim/sub"},
        {"a link whose .. follows another link",
         {{"shared/deep", "../victim/sub", false}, {"shared/back", "deep/../sub", false}},
         "shared/back/{name}", "", "victim/sub"},
        {"a relative link as the target", {{"shared/{name}", "../victim/{name}", false}}, "shared/{name}", "", "victim"},
        {"a relative link elsewhere, through one in the shared folder",
         {{"via", "shared/up/sub", false}, {"shared/up", "../victim", false}}, "via/{name}", "", "victim/sub"},
    };
    for (const Way& way : ways)
        ExpectSaves(way, kVariants[2]);  // the saver's own links
}

// nobody's side of the race: swaps name between a FIFO that it holds open
// for reading and a link to victim, each made under a name of its own and
// renamed over name, so that name always stands for one of them. Counts the
// bytes that reach the FIFO. Ends when told, or at its own bounds.
class Swapper {
public:
    struct Report {
        bool ended = false;  // by itself, when told to
        long swaps = 0, fifoBytes = 0, failedSwaps = 0;
    };

    Swapper(const std::string& home, const std::string& name, const std::string& victim)
    {
        int stop[2], report[2];
        if (::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            ::close(report[0]);
            Run(stop[0], report[1], home, name, victim);
        }
        ::close(stop[0]);
        ::close(report[1]);
        stopFd_ = stop[1];
        reportFd_ = report[0];
        if (pid_ < 0)
            return;
        char ready = 0;
        ready_ = ::read(reportFd_, &ready, 1) == 1 && ready == 'R';
    }
    ~Swapper() { Stop(); }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    bool Ready() const { return ready_; }
    int StopDescriptor() const { return stopFd_; }

    // Tells it to end, waits a while, kills it if it has not ended.
    Report Stop()
    {
        if (pid_ <= 0)
            return result_;
        ::close(stopFd_);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 1000 && (ended = ::waitpid(pid_, &status, WNOHANG)) == 0; ++i)
            ::usleep(10000);
        if (ended == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        const std::string said = ReadToEnd(reportFd_);
        ::close(reportFd_);
        result_.ended = ended == 0 ? false : WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::sscanf(said.c_str(), "%ld %ld %ld", &result_.swaps, &result_.fifoBytes, &result_.failedSwaps);
        return result_;
    }

private:
    [[noreturn]] static void Run(int stop, int report, const std::string& home, const std::string& name,
                                 const std::string& victim)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(126);
        const std::string fifo = home + "/fifo";
        const std::string folder = name.substr(0, name.rfind('/'));
        const std::string newLink = folder + "/link.new", newFifo = folder + "/fifo.new";
        if (::mkfifo(fifo.c_str(), 0600) != 0)
            ::_exit(125);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0 || ::link(fifo.c_str(), newFifo.c_str()) != 0 || ::rename(newFifo.c_str(), name.c_str()) != 0)
            ::_exit(124);
        long swaps = 0, bytes = 0, failed = 0;
        auto drain = [&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                bytes += n;
        };
        if (::write(report, "R", 1) != 1)
            ::_exit(123);
        const auto deadline = Clock::now() + std::chrono::seconds(100);
        for (long i = 0; i < 50'000'000 && (i % 256 != 0 || Clock::now() < deadline); ++i) {
            pollfd told{stop, POLLIN, 0};
            if (::poll(&told, 1, 0) != 0)
                break;  // the test closed its end
            ::unlink(newLink.c_str());
            failed += ::symlink(victim.c_str(), newLink.c_str()) != 0 || ::rename(newLink.c_str(), name.c_str()) != 0;
            drain();
            ::unlink(newFifo.c_str());
            failed += ::link(fifo.c_str(), newFifo.c_str()) != 0 || ::rename(newFifo.c_str(), name.c_str()) != 0;
            drain();
            swaps += 2;
        }
        drain();
        const std::string said = std::to_string(swaps) + " " + std::to_string(bytes) + " " + std::to_string(failed);
        ::_exit(::write(report, said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 122);
    }

    pid_t pid_ = -1;
    int stopFd_ = -1, reportFd_ = -1;
    bool ready_ = false;
    Report result_;
};

// A child of the test, killed and waited for unless it was reaped.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// How the attempts on the swapped name ended: the counts, and the first few
// texts of those that were neither refusal.
struct Tally {
    long attempts = 0, linkRefused = 0, fifoRefused = 0, others = 0;
    long firstHarm = 0;  // the attempt after which the victim was first found changed, from 1
    std::vector<std::string> otherTexts;

    void Checked(const std::string& victim, const std::string& earlier)
    {
        if (firstHarm == 0 && Slurp(victim) != earlier)
            firstHarm = attempts;
    }
    void Other(const std::string& text)
    {
        ++others;
        if (otherTexts.size() < 5 && std::find(otherTexts.begin(), otherTexts.end(), text) == otherTexts.end())
            otherTexts.push_back(text);
    }
    std::string Written() const
    {
        std::string text = std::to_string(attempts) + " " + std::to_string(linkRefused) + " "
            + std::to_string(fifoRefused) + " " + std::to_string(others) + " " + std::to_string(firstHarm) + "\n";
        for (const std::string& other : otherTexts)
            text += other + '\0';
        return text;
    }
    static Tally Read(const std::string& text)
    {
        Tally tally;
        std::sscanf(text.c_str(), "%ld %ld %ld %ld %ld", &tally.attempts, &tally.linkRefused, &tally.fifoRefused,
                    &tally.others, &tally.firstHarm);
        const std::size_t first = text.find('\n');
        for (std::size_t at = first == std::string::npos ? text.size() : first + 1; at < text.size();) {
            const std::size_t end = std::min(text.find('\0', at), text.size());
            tally.otherTexts.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return tally;
    }
};

// A save replaced the planted name with a file of the saver's, which the
// swapper may not rename over: it goes, so that the race goes on.
void ClearReplacedName(const std::string& name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(name.c_str());
}

TEST_F(Links, SwappedUnderASaveNeverLeadItIntoAnotherFile)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to race as another user";
    const KernelFollowsEveryLink kernel;
    RecordProperty("kernel_follows_every_link", kernel.Holds() ? "yes" : "no");
    const auto start = Clock::now();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);  // nobody reaches the folders
    const std::string shared = root + "/shared", home = root + "/nobody", private_ = root + "/private";
    const std::string victim = private_ + "/victim.hp", name = shared + "/x0";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    fs::create_directory(private_);
    ::chmod(private_.c_str(), 0755);
    std::string earlier;
    for (int i = 0; earlier.size() < 2400; ++i)
        earlier += "root's own line " + std::to_string(i) + "\n";
    earlier.resize(2400);
    Spit(victim, earlier, 0640);
    struct stat victimBefore {};
    ASSERT_EQ(::lstat(victim.c_str(), &victimBefore), 0);

    Swapper swapper(home, name, victim);
    ASSERT_TRUE(swapper.Ready());

    // The window's and korvane-cli's save, in a child that an open of a
    // FIFO left without its reader cannot hold for ever.
    Tally inProcess;
    {
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ChildGuard saver{::fork()};
        if (saver.pid == 0) {
            ::close(swapper.StopDescriptor());
            ::close(out[0]);
            ::alarm(60);
            Tally tally;
            const std::string refusal = kRefusedLink + " " + name + kForeign;
            const auto until = start + std::chrono::seconds(40);
            for (int i = 0; i < 10000 && Clock::now() < until; ++i) {
                ++tally.attempts;
                platform::PreferNamedTemporaryFiles(i % 2 == 1);
                try {
                    platform::TReplacingFile file(name);
                    file.Open();
                    file.Write(table.data(), table.size());
                    file.Commit();
                    tally.Other("written");
                } catch (const platform::Exception& e) {
                    if (e.Message() == refusal)
                        ++tally.linkRefused;
                    else if (e.Message().find(kNotRegular) != std::string::npos
                             || platform::ErrorText(e, platform::Detail::Cause).find(kNotRegular) != std::string::npos)
                        ++tally.fifoRefused;
                    else
                        tally.Other(e.Message());
                } catch (...) {
                    tally.Other("an exception of another kind");
                }
                ClearReplacedName(name);
                tally.Checked(victim, earlier);
            }
            const std::string text = tally.Written();
            ::_exit(::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
        }
        ::close(out[1]);
        const std::string text = ReadToEnd(out[0]);
        ::close(out[0]);
        int status = 0;
        ::waitpid(saver.pid, &status, 0);
        saver.pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving child ended with " << status;
        inProcess = Tally::Read(text);
    }

    // korvane-cli, under its alarm: the same FIFO would hold it too. Judged
    // on its own, from the victim as it was.
    if (inProcess.firstHarm != 0)
        Spit(victim, earlier, 0640);
    Tally cli;
    Launch bounded;
    bounded.boundMemory = true;
    const std::string cliRefusal = CliSays(name, kRefusedLink + kForeign);
    const std::string lead = "korvane-cli: " + name + ": ";
    for (int i = 0; i < 300 && Clock::now() < start + std::chrono::seconds(60); ++i) {
        ++cli.attempts;
        const Ran ran = Cli({"convert", examplePath, name}, bounded);
        if (ran.status == 1 && ran.err == cliRefusal)
            ++cli.linkRefused;
        else if (ran.status == 1 && ran.err == lead + kCliNotRegular + "\n")
            ++cli.fifoRefused;
        else
            cli.Other("exit " + std::to_string(ran.status) + ": " + ran.err);
        ClearReplacedName(name);
        cli.Checked(victim, earlier);
    }

    const Swapper::Report swaps = swapper.Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("Swapped name: %ld swaps; saves %ld (%ld link refusals, %ld FIFO refusals, %ld others, "
                "the victim changed after %ld), korvane-cli %ld (%ld, %ld, %ld, after %ld); "
                "%ld bytes into the FIFO; %.1f s; kernel follows every link: %s\n",
                swaps.swaps, inProcess.attempts, inProcess.linkRefused, inProcess.fifoRefused, inProcess.others,
                inProcess.firstHarm, cli.attempts, cli.linkRefused, cli.fifoRefused, cli.others, cli.firstHarm,
                swaps.fifoBytes, seconds, kernel.Holds() ? "yes" : "no");
    RecordProperty("swaps", static_cast<int>(swaps.swaps));
    RecordProperty("saves", static_cast<int>(inProcess.attempts));
    RecordProperty("cli_runs", static_cast<int>(cli.attempts));

    EXPECT_TRUE(swaps.ended) << "the swapper did not end as told";
    EXPECT_GT(swaps.swaps, 0);
    EXPECT_EQ(swaps.failedSwaps, 0) << "the swapper could not rename over a name that a save left";
    EXPECT_GT(inProcess.attempts, 0);
    EXPECT_GT(cli.attempts, 0);
    EXPECT_EQ(inProcess.others, 0) << "saves neither refused: " << testing::PrintToString(inProcess.otherTexts);
    EXPECT_EQ(cli.others, 0) << "korvane-cli runs neither refused: " << testing::PrintToString(cli.otherTexts);
    EXPECT_EQ(swaps.fifoBytes, 0) << "saves wrote into the FIFO";

    EXPECT_EQ(inProcess.firstHarm, 0) << "a save wrote into root's file";
    EXPECT_EQ(cli.firstHarm, 0) << "korvane-cli wrote into root's file";
    const std::string now = Slurp(victim);
    const auto differ = std::mismatch(earlier.begin(), earlier.end(), now.begin(), now.end());
    EXPECT_TRUE(now == earlier) << "root's file changed from byte " << (differ.first - earlier.begin()) << " on, "
                                << now.size() << " bytes now";
    struct stat victimAfter {};
    ASSERT_EQ(::lstat(victim.c_str(), &victimAfter), 0);
    EXPECT_TRUE(S_ISREG(victimAfter.st_mode));
    EXPECT_EQ(victimAfter.st_ino, victimBefore.st_ino);
    EXPECT_EQ(victimAfter.st_mode & 07777, victimBefore.st_mode & 07777);
    EXPECT_EQ(victimAfter.st_uid, victimBefore.st_uid);
    EXPECT_EQ(victimAfter.st_gid, victimBefore.st_gid);
    EXPECT_EQ(Names(private_), std::vector<std::string>{"victim.hp"});
    for (const std::string& left : Names(shared))
        EXPECT_TRUE(left == "x0" || left == "link.new" || left == "fifo.new") << left << " was left in the shared folder";
}

}  // namespace

}  // namespace fault_support
