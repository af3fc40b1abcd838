/*
 * Checks the layer that the rest of the program reads, writes and reports errors through, from
 * line splitting and string lists up to whole file saves. Expected results mostly stand in tables
 * of cases, and files are made in a scratch folder that a test makes for itself. Errors are
 * followed from the system's number to the library's code, then to the French text shown to the
 * user. The later half needs POSIX calls and is compiled out on Windows. Several tests change
 * state of the whole process, such as the umask, standard input or the choice of named temporary
 * files, and put it back before they go on.
 */
#include "Classes.h"
#include "FileSystem.h"
#include "Files.h"
#include "Paths.h"
#include "SysUtils.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace platform;
using testing_support::ScratchFolder;

namespace {

// ForEachLine hands out views, so emplace_back copies them into strings that can be compared after
// the walk has ended.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace

// A break ends a line rather than separating two, so "a\r\n" gives one line and not a second empty
// one, while "\n" alone gives one empty line. CR LF counts as a single break, but "a\n\rb" has two
// breaks and so an empty line between a and b.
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
    // The length 11 is given because a string built from the bare literal would stop at the NUL.
    // The NUL is the seventh byte, so six bytes are read back and "=C" is lost although the file
    // holds it.
    testing_support::WriteFile(folder.Path("t.txt"), std::string("=A\r\n=B\0=C\r\n", 11));
    EXPECT_EQ(ReadTextFile(folder.Path("t.txt")), "=A\r\n=B");
}

TEST(TextFile, PiecesStopWhereTheReaderSays)
{
    ScratchFolder folder;
    const std::string text(200000, 'a');  // pieces of more than one read
    testing_support::WriteFile(folder.Path("t.txt"), text);
    for (const int wanted : {1, 2}) {
        int calls = 0;
        std::size_t handed = 0;
        // The callback returns true to be handed more. With wanted at 2 the first call returns
        // true and the second false, and no third call may follow. The returned count covers the
        // piece on which the reader stopped, so it equals the sum of the pieces handed over.
        const std::size_t count = ReadTextFilePieces(folder.Path("t.txt"), [&](std::string_view piece) {
            handed += piece.size();
            return ++calls < wanted;
        });
        EXPECT_EQ(calls, wanted);
        EXPECT_EQ(count, handed) << wanted;
        EXPECT_LT(handed, text.size()) << wanted;
    }
}

TEST(TextFile, MissingOrFolderGivesOpenErrorNamingThePath)
{
    ScratchFolder folder;
    // A folder must fail with the same error and wording as a missing file. ADD_FAILURE is reached
    // when nothing is thrown, and an exception of another type leaves the loop and fails the test
    // as well.
    for (const std::string& path : {folder.Path("missing.txt"), folder.Root().string()}) {
        try {
            ReadTextFile(path);
            ADD_FAILURE() << path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Ne peut ouvrir le fichier " + path);
        }
    }
}

TEST(ComponentOwnership, OwnerReleasesWhatItOwns)
{
    // Static because a local class may not use its function's automatic variables. The count goes
    // to 4 with the owner, its two children and the grandchild, falls to 2 when released takes its
    // own child with it, and reaches 0 when the owner goes out of scope with the child still in
    // its list.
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

// A string list keeps each line's attached integer, which takes no room
// until one is not 0, through every change of the list.
TEST(StringList, KeepsEachLinesIntegerThroughEveryChange)
{
    // Reads through the base class, so that the same text describes a TStringList and the other
    // kind of list below. A line and its integer show side by side, and one that slipped to a
    // neighbour changes the text.
    auto described = [](const TStrings& list) {
        std::string text;
        for (int i = 0; i < list.Count(); ++i)
            text += list.Get(i) + "=" + std::to_string(list.Objects(i)) + " ";
        return text;
    };
    // Another kind of list, as Assign may be given.
    struct Other : TStrings {
        // Line and integer are held as a pair here, so Assign cannot count on the source storing
        // them as a TStringList does and has to go through Count, Get and Objects.
        std::vector<std::pair<std::string, Object>> items;
        int Count() const override { return static_cast<int>(items.size()); }
        std::string Get(int i) const override { return items.at(static_cast<std::size_t>(i)).first; }
        Object Objects(int i) const override { return items.at(static_cast<std::size_t>(i)).second; }
        void Insert(int i, const std::string& line, Object o) override { items.insert(items.begin() + i, {line, o}); }
        void Delete(int i) override { items.erase(items.begin() + i); }
        void Clear() override { items.clear(); }
    };
    TStringList list;
    list.Append("a");
    list.Append("b");
    EXPECT_EQ(described(list), "a=0 b=0 ");
    // The first integer that is not 0 arrives in the middle of lines that had none. The line a
    // before it and the line b after it, which moves from place 1 to place 2, must both still read
    // 0.
    list.Insert(1, "c", 7);
    EXPECT_EQ(described(list), "a=0 c=7 b=0 ");
    list.Append("d", 9);
    // Removing place 0 moves the later lines down by one, and their integers must move with them:
    // 7 stays with c and 9 with d.
    list.Delete(0);
    EXPECT_EQ(described(list), "c=7 b=0 d=9 ");
    TStringList copy;
    copy.Assign(list);
    EXPECT_EQ(described(copy), "c=7 b=0 d=9 ");
    Other other;
    other.Add("x");
    other.Add("y", 3);
    // Assign replaces what copy held, so c, b and d go together with their integers. The source
    // has a 0 followed by a 3, which must land on x and y in that order.
    copy.Assign(other);
    EXPECT_EQ(described(copy), "x=0 y=3 ");
    copy.Swap(list);
    EXPECT_EQ(described(list), "x=0 y=3 ");
    EXPECT_EQ(described(copy), "c=7 b=0 d=9 ");
    list.Clear();
    list.Append("z");
    EXPECT_EQ(described(list), "z=0 ");
    // The list holds one line whose integer is 0, so place 1 is just past the end. The bound is
    // the number of lines, and asking past it throws even when the integers take no room.
    EXPECT_THROW(list.Objects(1), std::out_of_range);
    EXPECT_EQ(std::vector<std::string>(copy.Lines().begin(), copy.Lines().end()),
              (std::vector<std::string>{"c", "b", "d"}));
}

TEST(Messages, InOutErrorsSayWhatTheLibrarySays)
{
    struct Case { int code; const char* message; };
    // Code 32 has no sentence of its own and falls back to the general form with the number in it.
    // The codes above it must give their own sentence.
    for (const Case& c : {
             Case{2, "Fichier introuvable"},
             Case{3, "Nom de fichier incorrect"},
             Case{4, "Trop de fichiers ouverts"},
             Case{5, "Accès au fichier refusé"},
             Case{100, "Lecture au delà de la fin de fichier"},
             Case{101, "Disque plein"},
             Case{106, "Saisie numérique incorrecte"},
             Case{iocode::kWriteProtected, "Système de fichiers en lecture seule"},
             Case{32, "Erreur E/S 32"},
         }) {
        const EInOutError e(c.code);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorCode(), c.code);
    }
}

TEST(Messages, ASystemErrorWithNoCodeKeepsItsOwnWords)
{
    // Error 5 of the system is no access denied of the library's.
    const EInOutError e(FileFault{iocode::kSystemError, 5, "t.hp", PathCause::Unknown});
    // The number 5 is kept as the system's, apart from the library's own code 5 for a refused
    // access. Mixing the two would tell the user that access was denied when the device had
    // failed.
    EXPECT_EQ(e.ErrorCode(), iocode::kSystemError);
    EXPECT_EQ(e.Message(), "Erreur E/S : " + SystemErrorText(5));
    EXPECT_NE(e.Message(), InOutErrorMessage(iocode::kAccessDenied));
    EXPECT_EQ(ErrorText(e, Detail::Cause), e.Message());
#ifndef _WIN32
    // On Linux 5 is EIO, an input or output error, so the exact sentence can be written out here.
    // Windows uses the same number for a refused access, and there just the comparison with
    // SystemErrorText holds.
    EXPECT_EQ(e.Message(), "Erreur E/S : Erreur d'entrée/sortie");
#endif
}

TEST(Messages, EachSystemErrorIsClassifiedOnceIntoItsOwnCode)
{
    // A dying disk is no refusal and no full disk, on either system.
    ScratchFolder folder;
    // The folder exists and the name in it does not. The cause depends on this as well as on the
    // error number: with nothing at the path, a refusal is expected to be laid to the folder and
    // not to the file.
    const std::string missing = folder.Path("missing");
    struct Case { int native; int code; PathCause cause; };
#ifdef _WIN32
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, iocode::kFileNotFound, PathCause::MissingFile},
        {ERROR_PATH_NOT_FOUND, iocode::kPathNotFound, PathCause::MissingFolder},
        {ERROR_TOO_MANY_OPEN_FILES, iocode::kTooManyOpenFiles, PathCause::Unknown},
        {ERROR_ACCESS_DENIED, iocode::kAccessDenied, PathCause::FolderDenied},
        {ERROR_WRITE_PROTECT, iocode::kWriteProtected, PathCause::Unknown},
        {ERROR_DISK_FULL, iocode::kDiskFull, PathCause::Unknown},
        {ERROR_HANDLE_DISK_FULL, iocode::kDiskFull, PathCause::Unknown},
        {ERROR_CRC, iocode::kSystemError, PathCause::Unknown},
        {ERROR_SHARING_VIOLATION, iocode::kSystemError, PathCause::Unknown},
        {ERROR_NETNAME_DELETED, iocode::kSystemError, PathCause::Unknown},
    };
#else
    // ENOENT covers a missing file and a missing folder alike, so the number does not tell them
    // apart. With this path it must give kFileNotFound; the test of the file layer's steps gets
    // kPathNotFound from a path below a folder that does not exist.
    const Case cases[] = {
        {ENOENT, iocode::kFileNotFound, PathCause::MissingFile},
        {EMFILE, iocode::kTooManyOpenFiles, PathCause::Unknown},
        {EACCES, iocode::kAccessDenied, PathCause::FolderDenied},
        {EROFS, iocode::kWriteProtected, PathCause::Unknown},
        {ENOSPC, iocode::kDiskFull, PathCause::Unknown},
        {EIO, iocode::kSystemError, PathCause::Unknown},
        {EINTR, iocode::kSystemError, PathCause::Unknown},
        {ENETDOWN, iocode::kSystemError, PathCause::Unknown},
        {ENETUNREACH, iocode::kSystemError, PathCause::Unknown},
    };
#endif
    for (const Case& c : cases) {
        const FileFault fault = native::FaultFor(c.native, missing);
        EXPECT_EQ(fault.code, c.code) << c.native;
        EXPECT_EQ(fault.native, c.native);
        EXPECT_EQ(fault.path, missing);
        EXPECT_EQ(fault.cause, c.cause) << c.native;
        const std::string message = EInOutError(fault).Message();
        EXPECT_EQ(message, InOutErrorMessage(c.code, c.native)) << c.native;
        // kSystemError says nothing by itself, so its message must carry the system's own words.
        // The check for an empty text catches a number that the system text function has no words
        // for, which the comparison before it would let through.
        if (c.code == iocode::kSystemError) {
            EXPECT_EQ(message, "Erreur E/S : " + SystemErrorText(c.native)) << c.native;
            EXPECT_NE(SystemErrorText(c.native), "") << c.native;
        }
    }
}

TEST(Messages, TheCommandLineSaysWhatThePathIsWhereTheWindowKeepsItsText)
{
    struct Case { int code; PathCause cause; const char* cli; };
    // The window's text follows the code and the command line's follows the cause, so the table
    // sets them against each other. The fourth case has the code of a missing folder with the
    // cause FolderDenied, and the command line must then speak of the refused folder.
    const Case cases[] = {
        {iocode::kAccessDenied, PathCause::IsFolder, "Est un dossier, pas un fichier"},
        {iocode::kPathNotFound, PathCause::MissingFolder, "Dossier introuvable"},
        {iocode::kAccessDenied, PathCause::FolderDenied, "Accès au dossier refusé"},
        {iocode::kPathNotFound, PathCause::FolderDenied, "Accès au dossier refusé"},
        {iocode::kFileNotFound, PathCause::MissingFile, "Fichier introuvable"},
        {iocode::kAccessDenied, PathCause::FileDenied, "Accès au fichier refusé"},
        {iocode::kDiskFull, PathCause::Unknown, "Disque plein"},
    };
    for (const Case& c : cases) {
        const FileFault fault{c.code, 0, "d/t.hp", c.cause};
        const EInOutError io(fault);
        EXPECT_EQ(ErrorText(io, Detail::Window), InOutErrorMessage(c.code)) << c.cli;
        EXPECT_EQ(ErrorText(io, Detail::Cause), c.cli);
        // For a failed open the window's sentence names the path and leaves the reason out,
        // whatever the cause. With Detail::Cause the sentence is replaced by the reason, the same
        // one an EInOutError gives for that fault.
        const EFOpenError open("d/t.hp", fault);
        EXPECT_EQ(ErrorText(open, Detail::Window), "Ne peut ouvrir le fichier d/t.hp") << c.cli;
        EXPECT_EQ(ErrorText(open, Detail::Cause), c.cli);
    }
    // What names its folder says it all, for both.
    const EFolderCreateError folder("d", iocode::kAccessDenied);
    EXPECT_EQ(ErrorText(folder, Detail::Cause), "Ne peut créer de fichier dans le dossier d : Accès au fichier refusé");
    // A refused link is named on the command line only when it is not the path.
    const std::string why = " : il appartient à un autre utilisateur, dans un dossier partagé";
    // The first argument is the path asked for and the second the link that was refused. They are
    // equal in asked, so the command line leaves the name out. In further they differ, t.hp
    // against d/t.hp, and the name has to stay.
    const ELinkRefusedError asked("d/t.hp", "d/t.hp"), further("t.hp", "d/t.hp");
    EXPECT_EQ(ErrorText(asked, Detail::Window), "Ne suit pas le lien symbolique d/t.hp" + why);
    EXPECT_EQ(ErrorText(asked, Detail::Cause), "Ne suit pas le lien symbolique" + why);
    EXPECT_EQ(ErrorText(further, Detail::Window), "Ne suit pas le lien symbolique d/t.hp" + why);
    EXPECT_EQ(ErrorText(further, Detail::Cause), "Ne suit pas le lien symbolique d/t.hp" + why);
    EXPECT_EQ(ErrorText(EWriteError(), Detail::Cause), "Erreur d'écriture dans le flux");
}

TEST(Messages, DisplayAddsAFullStopAfterLettersAndDigits)
{
    struct Case { const char* message; const char* shown; };
    // In UTF-8 the last letter of "refusé" takes two bytes, so a test of the last byte for an
    // ASCII letter would miss it and leave the stop out. A message that already ends in
    // punctuation, or is empty, comes back unchanged.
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

TEST(FileLayer, StepsRaiseTheLibrarysCodes)
{
    ScratchFolder folder;
    // Gives 0 when the step raises nothing, which matches none of the codes expected below. An
    // exception that is no EInOutError passes through and fails the test.
    auto codeOf = [](auto&& step) {
        try {
            step();
        } catch (const EInOutError& e) {
            return e.ErrorCode();
        }
        return 0;
    };
    // The three steps go in this order, and an error may come from whichever meets it first. A
    // missing folder, a folder given as the target and a full device must each surface as an
    // EInOutError with its own code.
    auto save = [](const std::string& path) {
        TReplacingFile file(path);
        file.Open();
        file.Write("x", 1);
        file.Commit();
    };
    EXPECT_EQ(codeOf([&] { ReadFileUpTo(folder.Path("missing"), 10); }), iocode::kFileNotFound);
    EXPECT_EQ(codeOf([&] { ReadFileUpTo(folder.Path("nowhere/missing"), 10); }), iocode::kPathNotFound);
    EXPECT_EQ(codeOf([&] { save(folder.Path("nowhere/missing")); }), iocode::kPathNotFound);
    EXPECT_EQ(codeOf([&] { ReadFileUpTo(folder.Root().string(), 10); }), iocode::kAccessDenied);
    EXPECT_EQ(codeOf([&] { save(folder.Root().string()); }), iocode::kAccessDenied);
    // Open is left out on purpose: writing to a file not yet opened must raise kFileNotOpen.
    EXPECT_EQ(codeOf([&] { TReplacingFile(folder.Path("t")).Write("x", 1); }), iocode::kFileNotOpen);
#ifndef _WIN32
    // Writes to this device fail with "no space left", which gives a full disk without filling
    // one.
    EXPECT_EQ(codeOf([&] { save("/dev/full"); }), iocode::kDiskFull);
#endif
}

// The POSIX file layer: modes, descriptors, signals, FIFOs and bounded reads.
#ifndef _WIN32
namespace {

int CodeOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
    return 0;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask keeps the set-user, set-group and sticky bits along with the nine permission bits.
    // With 0777 the set-group bit of the 02640 case below would be dropped and the comparison
    // would fail. If stat fails, the zeroed structure gives mode 0.
    return st.st_mode & 07777;
}

// Standard input taken from a file for the length of a scope.
class StandardInputFrom {
public:
    // The duplicate keeps the earlier standard input open while dup2 puts the file in its place.
    // After that fd itself can be closed, as descriptor 0 still refers to the file, read from its
    // start. The destructor puts the duplicate back and closes it.
    explicit StandardInputFrom(const std::string& path) : saved_(::dup(STDIN_FILENO))
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    ~StandardInputFrom()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

}  // namespace

TEST(ReplacingFile, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirMode)
{
    // An earlierMode of -1 means that no file stands there before the save. The new file then gets
    // 0666 less the umask: 022 gives 0644 and 077 gives 0600. When a file is replaced its mode
    // wins over the umask, so 0664 stays 0664 under 077.
    struct Case { mode_t umask; bool named; int earlierMode; unsigned mode; };
    const Case cases[] = {
        {022, false, -1, 0644},
        {077, false, -1, 0600},
        {022, true, -1, 0644},
        {077, true, -1, 0600},
        {077, false, 0664, 0664},
        {022, true, 0604, 0604},
        {077, false, 02640, 02640},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string target = folder.Path("t.txt");
        // The earlier file is made before the umask is changed, and chmod sets its mode exactly,
        // since the umask bears on creation and not on chmod.
        if (c.earlierMode >= 0) {
            testing_support::WriteFile(target, "earlier");
            ::chmod(target.c_str(), static_cast<mode_t>(c.earlierMode));
        }
        const mode_t saved = ::umask(c.umask);  // the tests run on one thread
        PreferNamedTemporaryFiles(c.named);
        SaveTextFile(target, "new");
        PreferNamedTemporaryFiles(false);
        ::umask(saved);
        EXPECT_EQ(ModeOf(target), c.mode) << std::oct << "umask " << c.umask << (c.named ? ", named" : "");
        EXPECT_EQ(testing_support::ReadFile(target), "new");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.txt"});
    }
}

// A temporary file's name fits beside any target's, up to the longest name
// a folder takes.
TEST(ReplacingFile, SavesUnderTheLongestName)
{
    for (const std::size_t length : {247u, 248u, 254u, 255u}) {
        for (const bool named : {false, true}) {
            for (const bool existing : {false, true}) {
                ScratchFolder folder;
                // A two-byte character across the cut, which must stay whole.
                std::string name(length - 2, 'n');
                // The two-byte é is put at bytes 245 and 246, near the end of what can be kept of
                // a long name once a temporary file's own characters are added. At length 255 the
                // name has 253 bytes before ".t", and 255 is the most that common Linux file
                // systems take.
                name.replace(245, 2, "\xc3\xa9");
                name += ".t";
                const std::string target = folder.Path(name);
                if (existing)
                    testing_support::WriteFile(target, "earlier");
                PreferNamedTemporaryFiles(named);
                EXPECT_NO_THROW(SaveTextFile(target, "new")) << length << (named ? ", named" : "");
                PreferNamedTemporaryFiles(false);
                EXPECT_EQ(testing_support::ReadFile(target), "new") << length;
                EXPECT_EQ(folder.Names(), std::vector<std::string>{name}) << length;
            }
        }
    }
}

TEST(ReplacingFile, KeepsOwnerAndGroupWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    ScratchFolder folder;
    const std::string target = folder.Path("t.txt");
    testing_support::WriteFile(target, "earlier");
    // The test runs as root here, so a replacement left with its creator's owner would show user 0
    // instead of 65534.
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    SaveTextFile(target, "new");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(ReplacingFile, DescriptorPathWritesAtTheDescriptorsOffset)
{
    // Neither truncated nor replaced: the bytes go where the descriptor stands.
    ScratchFolder folder;
    const std::string path = folder.Path("out.txt");
    testing_support::WriteFile(path, "0123456789");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ::lseek(fd, 3, SEEK_SET);
    // The descriptor stands at 3, so three bytes cover 3, 4 and 5 and leave it at 6. On Linux,
    // opening this path anew would start at offset 0 with an offset of its own, and both the
    // position and the content checked below would differ.
    SaveTextFile("/dev/fd/" + std::to_string(fd), "abc");
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 6);  // the same offset, moved on
    ::close(fd);
    EXPECT_EQ(testing_support::ReadFile(path), "012abc6789");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

TEST(ReplacingFile, SignalsRemoveANamedTemporaryFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchFolder folder;
        const std::string target = folder.Path("t.txt");
        testing_support::WriteFile(target, "earlier");
        // The signal has to end a process, so a child takes it. The child leaves by the signal or
        // by _exit, and neither runs destructors: its copy of folder cannot delete the scratch
        // folder the parent still checks, and TReplacingFile's destructor cannot be what removes
        // the temporary file.
        const pid_t pid = ::fork();
        if (pid == 0) {
            PreferNamedTemporaryFiles(true);
            TReplacingFile file(target);
            file.Open();
            file.Write("new", 3);
            if (folder.Names().size() != 2)
                ::_exit(3);  // no named temporary file to remove
            ::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must die of the very signal it raised, as a caller would expect from an
        // interrupted program. Exit status 3 would mean that no temporary file was there to begin
        // with, and 4 that the signal was survived.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ", status " << status;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.txt"}) << strsignal(signal);
        EXPECT_EQ(testing_support::ReadFile(target), "earlier");
    }
}

TEST(ReplacingFile, LeavesEveryOtherFileOfItsFolder)
{
    // Names like its own temporary files' are a user's backups, another
    // program's temporaries or another user's drafts: none is removed, held
    // or not, whatever it is.
    ScratchFolder folder;
    const std::string target = folder.Path("t.txt");
    testing_support::WriteFile(target, "earlier");
    std::vector<std::string> kept = {"t.txt", "victim"};
    for (const char* name : {".t.txt.Ab3xYz", ".t.txt.000000", ".t.txt.source", ".t.txt.backup", ".t.txt.Ab3xY",
                             ".u.txt.Ab3xYz", "t.txt.Ab3xYz"}) {
        testing_support::WriteFile(folder.Path(name), "not ours");
        kept.push_back(name);
    }
    // The descriptor stays open and locked through both saves, so this file is in use while the
    // others are not. Neither state may lead to its removal.
    const int live = ::open(folder.Path(".t.txt.Live00").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    testing_support::WriteFile(folder.Path("victim"), "kept");
    // The link points at victim, whose content is read again at the end. Writing or truncating
    // through the link would show there even if the link itself were left in place.
    ASSERT_EQ(::symlink("victim", folder.Path(".t.txt.Link00").c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.Path(".t.txt.Fifo00").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.Path(".t.txt.Dir000").c_str(), 0700), 0);
    kept.insert(kept.end(), {".t.txt.Live00", ".t.txt.Link00", ".t.txt.Fifo00", ".t.txt.Dir000"});
    // The whole list is compared with what Names() returns, so it has to stand in the same sorted
    // order. A temporary file left behind would show as well as a file removed.
    std::sort(kept.begin(), kept.end());

    for (const bool named : {false, true}) {
        PreferNamedTemporaryFiles(named);
        SaveTextFile(target, named ? "named" : "unnamed");
        PreferNamedTemporaryFiles(false);
        EXPECT_EQ(testing_support::ReadFile(target), named ? "named" : "unnamed");
        EXPECT_EQ(folder.Names(), kept) << (named ? "named" : "unnamed");
        EXPECT_EQ(testing_support::ReadFile(folder.Path(".t.txt.Ab3xYz")), "not ours");
    }
    EXPECT_EQ(testing_support::ReadFile(folder.Path("victim")), "kept");
    ::close(live);
}

// A relative link in the root leads to a path with one slash, as every
// other path the layer makes.
TEST(ReplacingFile, ALinkInTheRootLeadsToAPathSpeltOnce)
{
    std::error_code error;
    // An error leaves the returned path empty, so a system without this link skips the test too.
    // The link's text is relative and its folder is "/", where joining the two with another slash
    // would give "//usr/bin".
    if (std::filesystem::read_symlink("/bin", error) != "usr/bin")
        GTEST_SKIP() << "/bin is no link to usr/bin here";
    TReplacingFile file("/bin");
    try {
        file.Open();
        ADD_FAILURE() << "a folder was opened for a save";
    } catch (const EInOutError& e) {
        ASSERT_NE(e.Fault(), nullptr);
        EXPECT_EQ(e.Fault()->path, "/usr/bin");
        EXPECT_EQ(e.Fault()->cause, PathCause::IsFolder);
    }
}

namespace {

// Bytes that differ from one place to the next, so a piece read twice or
// out of place shows.
std::string Counting(std::size_t size)
{
    // The term k / 251 keeps the pattern from repeating every 256 bytes. Byte 0 is 0, and byte
    // 65536 would be 0 again from k * 7 alone, but 65536 / 251 adds 261, which is 5 in a byte. A
    // piece displaced by a round size therefore still shows.
    std::string bytes(size, '\0');
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<char>(k * 7 + k / 251);
    return bytes;
}

}  // namespace

TEST(ReadUpTo, StopsOneBytePastTheLimitWhateverTheFile)
{
    ScratchFolder folder;
    constexpr std::size_t kLimit = 100000;  // more than one read's piece
    struct Case { std::string bytes; std::size_t read; };
    // One byte past the limit is enough for a caller to tell a file that is too long from one that
    // just fits: 100000 bytes come back whole, while 100001 and 300000 both give 100001.
    const Case cases[] = {
        {"", 0},
        {Counting(kLimit), kLimit},
        {Counting(kLimit + 1), kLimit + 1},
        {Counting(3 * kLimit), kLimit + 1},
    };
    for (const Case& c : cases) {
        testing_support::WriteFile(folder.Path("t.hp"), c.bytes);
        EXPECT_EQ(ReadFileUpTo(folder.Path("t.hp"), kLimit), c.bytes.substr(0, c.read)) << c.bytes.size();
        StandardInputFrom in(folder.Path("t.hp"));
        EXPECT_EQ(ReadStandardInput(kLimit).size(), c.read) << c.bytes.size() << " on standard input";
    }
    // This device has no end, so the read returns only because it is bounded. The NULs come back
    // as data, unlike in the text readers, which stop at the first one.
    EXPECT_EQ(ReadFileUpTo("/dev/zero", kLimit), std::string(kLimit + 1, '\0'));
    StandardInputFrom zero("/dev/zero");
    EXPECT_EQ(ReadStandardInput(kLimit).size(), kLimit + 1);
}

TEST(ReadUpTo, ReadsAFifo)
{
    ScratchFolder folder;
    const std::string fifo = folder.Path("t.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes(70000, 'x');  // more than the pipe holds at once
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opening a FIFO for writing waits until a reader opens it, so writer and reader need
        // separate processes. The parent must read on through short reads until the child has
        // closed its end, which marks the end of the data.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::_exit(whole ? 0 : 1);
    }
    EXPECT_EQ(ReadFileUpTo(fifo, 1 << 20), bytes);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(ReadUpTo, StepsRaiseTheLibrarysCodes)
{
    ScratchFolder folder;
    // The codes are written as numbers here, while the test of the file layer's steps expects
    // named constants from the same calls. Together they hold kFileNotFound at 2, kPathNotFound at
    // 3 and kAccessDenied at 5.
    EXPECT_EQ(CodeOf([&] { ReadFileUpTo(folder.Path("missing"), 10); }), 2);
    EXPECT_EQ(CodeOf([&] { ReadFileUpTo(folder.Path("nowhere/missing"), 10); }), 3);
    EXPECT_EQ(CodeOf([&] { ReadFileUpTo(folder.Root().string(), 10); }), 5);
}

TEST(StandardInput, PiecesEndAtTheFirstNul)
{
    ScratchFolder folder;
    struct Case { std::string bytes; std::string text; };
    const std::string big(200000, 'a');  // pieces of more than one read
    const Case cases[] = {
        {"", ""},
        {std::string("=A\r\n=B\0=C", 9), "=A\r\n=B"},
        {big + std::string(1, '\0') + "after", big},
        {big, big},
    };
    for (const Case& c : cases) {
        testing_support::WriteFile(folder.Path("in"), c.bytes);
        StandardInputFrom in(folder.Path("in"));
        std::string text;
        // An empty piece is not handed over, even for an empty input or when a NUL is the first
        // byte of a read. In the third case the NUL comes after 200000 bytes, so the end must also
        // be found in a later piece.
        ReadStandardInputTextPieces([&](std::string_view piece) {
            EXPECT_FALSE(piece.empty());
            text += piece;
            return true;
        });
        EXPECT_EQ(text, c.text) << c.bytes.size();
    }
    // The first byte is already a NUL, so there is no text at all. A reader that did not stop at
    // it would go on without end.
    StandardInputFrom zero("/dev/zero");  // ends at once
    std::string text;
    ReadStandardInputTextPieces([&](std::string_view piece) {
        text += piece;
        return true;
    });
    EXPECT_EQ(text, "");
}

TEST(StandardInput, PiecesStopWhereTheReaderSaysAndLeaveTheRestUnread)
{
    ScratchFolder folder;
    testing_support::WriteFile(folder.Path("in"), std::string(200000, 'a'));
    StandardInputFrom in(folder.Path("in"));
    std::size_t handed = 0;
    ReadStandardInputTextPieces([&](std::string_view piece) {
        handed += piece.size();
        return false;
    });
    EXPECT_LT(handed, 200000u);
    // The offset of standard input must stand exactly where the handed bytes end. The text has no
    // NUL to cut a piece short, so a larger offset would mean that bytes were read ahead and lost
    // to whoever reads next.
    EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), static_cast<off_t>(handed));
}

#endif  // _WIN32

#ifndef _WIN32
// What the same-file refusal and the kind checks rest on: one file by two
// names, followed links, and no answer for devices, pipes and sockets,
// which have no file to compare (/dev/stdin and /dev/stdout on one pipe).
TEST(Paths, SameFileKindAndAbsolutePath)
{
    ScratchFolder folder;
    const std::string file = folder.Path("f.txt"), other = folder.Path("g.txt"), fifo = folder.Path("p");
    testing_support::WriteFile(file, "x");
    testing_support::WriteFile(other, "x");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("f.txt", folder.Path("link").c_str()), 0);
    ASSERT_EQ(::symlink("gone", folder.Path("dangling").c_str()), 0);
    const std::string root = folder.Root().string();
    struct Case { std::string a, b; bool same; };
    // Both files hold "x", so equal content does not make them the same. The root is compared with
    // itself as a folder, which does count. A dangling link, a FIFO and a device are not the same
    // file even as themselves, and two empty paths are not either.
    const Case cases[] = {
        {file, file, true},
        {file, root + "/./f.txt", true},
        {file, folder.Path("link"), true},
        {root, root + "/.", true},
        {file, other, false},
        {file, folder.Path("missing"), false},
        {folder.Path("dangling"), folder.Path("dangling"), false},
        {fifo, fifo, false},
        {"/dev/null", "/dev/null", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;

    EXPECT_EQ(KindOf(file), PathKind::Regular);
    EXPECT_EQ(KindOf(folder.Path("link")), PathKind::Regular);
    EXPECT_EQ(KindOf(fifo), PathKind::PipeOrSocket);
    EXPECT_EQ(KindOf(root), PathKind::Other);
    EXPECT_EQ(KindOf("/dev/null"), PathKind::Other);
    // A link that leads nowhere counts as missing, since the link is followed. So does a path
    // below a regular file, although part of it exists.
    EXPECT_EQ(KindOf(folder.Path("dangling")), PathKind::Missing);
    EXPECT_EQ(KindOf(file + "/below"), PathKind::Missing);
    EXPECT_TRUE(IsRegularFile(folder.Path("link")));
    EXPECT_FALSE(IsRegularFile(root));

    // A relative path after the working folder as it stands, nothing tidied.
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    // From a working folder /work, "a/../b" becomes "/work/a/../b". Dropping "a/.." would change
    // the place meant whenever a is a link to another folder. In the root no second slash is
    // added, and an empty path stays empty instead of turning into the working folder.
    const std::string cwd = here;
    EXPECT_EQ(AbsolutePath("/a/../b"), "/a/../b");
    EXPECT_EQ(AbsolutePath("a/../b"), (cwd == "/" ? "/" : cwd + "/") + "a/../b");
    EXPECT_EQ(AbsolutePath("."), (cwd == "/" ? "/" : cwd + "/") + ".");
    EXPECT_EQ(AbsolutePath(""), "");
}
#endif
