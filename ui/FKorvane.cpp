#include "FKorvane.h"

#include "Files.h"
#include "Paths.h"
#include "FKorvane_form.h"
#include "filekind.h"
#include "commands.h"
#include "tableerror.h"
#include "tablefile.h"
#include "textfile.h"
#include "Translate.h"

namespace {

enum class Access { Read, Write };

// Every file step runs on the window's one thread: opening a pipe that has
// no writer, or reading a device, would freeze the window for good. So only
// regular files are read; a save may go to a device, which is written where
// it stands, but not to a pipe or a socket. What does not exist is left to
// the file step and its own message.
void CheckOpenable(const std::string& path, Access access)
{
    const platform::PathKind kind = platform::KindOf(path);
    if (kind == platform::PathKind::Missing || kind == platform::PathKind::Regular)
        return;
    if (access == Access::Write && kind != platform::PathKind::PipeOrSocket)
        return;
    if (access == Access::Write)
        throw platform::ENotRegularFileError(path);
    throw platform::EStreamError(platform::TrFormat("Ne peut ouvrir %s : ce n'est pas un fichier ordinaire", {path}));
}

// The file a command line names, as a full path, or nothing. Every argument
// after the program's name is taken as it stands, bytes and all: the first
// is the file, even when it begins with "-", except that a leading "--" is
// skipped.
std::string CommandLineFile(const std::vector<std::string>& arguments)
{
    std::size_t first = 1;
    if (first < arguments.size() && arguments[first] == "--")
        ++first;
    if (first >= arguments.size())
        return {};
    // A full path, as the open dialog gives.
    return platform::AbsolutePath(arguments[first]);
}

}  // namespace

TForm1::TForm1() : TForm(form_description::kForm1)
{
    Button1 = Button("Button1");
    Button2 = Button("Button2");
    Button3 = Button("Button3");
    Memo1 = Memo("Memo1");
    Button4 = Button("Button4");

    // The component's stored properties sit on the form in the description.
    const auto stored = [](const char* property) {
        const char* value = form_description::kForm1.Property(property);
        return std::string(value ? value : "");
    };
    RPLKorvane1 = new korvane::TRPLKorvane(this);
    RPLKorvane1->SetName("RPLKorvane1");
    RPLKorvane1->setFileName(stored("RPLKorvane1.FileName"));
    RPLKorvane1->setConvert(stored("RPLKorvane1.convert") == "true");
    RPLKorvane1->setLoad(stored("RPLKorvane1.load") == "true");
    OpenDialog1 = new platform::TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    SaveDialog1 = new platform::TSaveDialog(this);
    SaveDialog1->SetName("SaveDialog1");

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    OnDblClick = [this] { FormDblClick(); };
    OnDropFile = [this](const std::string& path) { OpenFile(path); };
}

// Save HP48 File: the table comes from liste, not from the memo.
void TForm1::Button1Click()
{
    if (!SaveDialog1->Execute())
        return;
    CheckOpenable(SaveDialog1->FileName(), Access::Write);
    RPLKorvane1->setFileName(SaveDialog1->FileName());
    try {
        RPLKorvane1->setConvert(true);
    } catch (const korvane::ETableError& e) {
        // The refusal names its line in the file; the box names the file.
        throw korvane::ETableError(source_ + ": " + e.Message());
    }
    // Written as it is; what convert would warn of, the window tells too.
    if (!source_.empty()) {
        const std::string warnings = korvane::WarningsText(source_, RPLKorvane1->notices());
        if (!warnings.empty())
            platform::Application()->ShowWarning(warnings);
    }
}

// Save Text File
void TForm1::Button2Click()
{
    if (!SaveDialog1->Execute())
        return;
    CheckOpenable(SaveDialog1->FileName(), Access::Write);
    platform::SaveTextFile(SaveDialog1->FileName(), Memo1->Text(), [](const platform::TReplacingFile& file) {
        korvane::RefuseOtherKind(file, korvane::FileKind::DefinitionText);
    });
}

// Open Text File
void TForm1::Button3Click()
{
    if (OpenDialog1->Execute())
        OpenTextFile(OpenDialog1->FileName());
}

// Load HP48 File
void TForm1::Button4Click()
{
    if (OpenDialog1->Execute())
        LoadTableFile(OpenDialog1->FileName());
}

void TForm1::FormDblClick()
{
    if (OpenDialog1->Execute())
        DumpStructure(OpenDialog1->FileName());
}

// Only the definition lines reach the memo: filtering first spares deleting
// memo lines one by one, which is quadratic. The memo's lines are then the
// kept lines exactly, so liste takes those.
void TForm1::OpenTextFile(const std::string& path)
{
    CheckOpenable(path, Access::Read);
    std::size_t length = 0;
    korvane::KeptPlaces kept;
    // Read no further than the memo can hold, so memory stays within it.
    platform::TStringList lines = korvane::ReadDefinitionFile(path, &length, platform::TMemo::kCapacity, &kept);
    platform::TMemo::CheckFits(length);
    Memo1->Lines().Assign(lines);
    RPLKorvane1->setListe(std::move(lines));
    RPLKorvane1->setPlaces(std::move(kept));
    source_ = path;
}

void TForm1::LoadTableFile(const std::string& path)
{
    CheckOpenable(path, Access::Read);
    RPLKorvane1->setFileName(path);
    // A load that fails keeps liste, and so the file its lines came from.
    RPLKorvane1->setLoad(true);
    Memo1->Lines().Assign(RPLKorvane1->liste());
    source_ = path;
}

// The memo changes only once the file has been read.
void TForm1::DumpStructure(const std::string& path)
{
    CheckOpenable(path, Access::Read);
    const platform::TStringList listing = korvane::ReadStructure(path);
    Memo1->Lines().Assign(listing);
}

void TForm1::OpenFile(const std::string& path)
{
    OpenDialog1->setFileName(path);
    if (korvane::FileStartsAsTable(path))
        LoadTableFile(path);
    else
        OpenTextFile(path);
}

void TForm1::OpenCommandLine(const std::vector<std::string>& arguments)
{
    const std::string path = CommandLineFile(arguments);
    if (path.empty())
        return;
    // Behind the window, as a command's error box would be.
    platform::TApplication::Post([this, path] { OpenFile(path); });
}
