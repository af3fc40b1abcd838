// Links met in any part of a save's path: the protected_symlinks rule holds
// for every link followed, whatever the kernel's setting, and a save writes
// no file but the one it found.
#include "Files.h"
#include "SysUtils.h"
#include "rplkorvane.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace faults {

namespace {

using korvane::TRPLKorvane;

constexpr uid_t kRoot = 0, kThird = 65533;
const std::string kRefusedLink = "Ne suit pas le lien symbolique";
const std::string kForeign = " : il appartient à un autre utilisateur, dans un dossier partagé";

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

}  // namespace

}  // namespace faults
