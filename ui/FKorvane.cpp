#include "FKorvane.h"

#include "Files.h"
#include "definitiontext.h"
#include "reader.h"
#include "structuredump.h"
#include "ui_FKorvane.h"
#include "tablefile.h"
#include "textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>


TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    Ui::TForm1 form;
    form.setupUi(this);
    Button1 = form.Button1;
    Button2 = form.Button2;
    Button3 = form.Button3;
    Memo1 = form.Memo1;
    Button4 = form.Button4;

    // The component's stored properties sit on the form in the description.
    RPLKorvane1 = new korvane::TRPLKorvane(this);
    RPLKorvane1->SetName("RPLKorvane1");
    RPLKorvane1->setFileName(property("RPLKorvane1.FileName").toString().toStdString());
    RPLKorvane1->setConvert(property("RPLKorvane1.convert").toBool());
    RPLKorvane1->setLoad(property("RPLKorvane1.load").toBool());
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
    RPLKorvane1->setFileName(SaveDialog1->FileName());
    RPLKorvane1->setConvert(true);
}

// Save Text File
void TForm1::Button2Click()
{
    if (!SaveDialog1->Execute())
        return;
    platform::SaveTextFile(SaveDialog1->FileName(), Memo1->Text());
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
    std::size_t length = 0;
    // Read no further than the memo can hold, so memory stays within it.
    platform::TStringList lines = korvane::ReadDefinitionFile(path, &length, platform::TMemo::kCapacity);
    platform::TMemo::CheckFits(length);
    Memo1->Lines().Assign(lines);
    RPLKorvane1->setListe(std::move(lines));
}

void TForm1::LoadTableFile(const std::string& path)
{
    RPLKorvane1->setFileName(path);
    RPLKorvane1->setLoad(true);
    Memo1->Lines().Assign(RPLKorvane1->liste());
}

// The memo changes only once the file has been read.
void TForm1::DumpStructure(const std::string& path)
{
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

void TForm1::OpenCommandLine(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return;
    // A full path, as the open dialog gives.
    const std::string path = QFile::encodeName(QFileInfo(arguments.at(1)).absoluteFilePath()).toStdString();
    // Behind the window, as a command's error box would be.
    QTimer::singleShot(0, this, [this, path] { platform::TApplication::Dispatch([&] { OpenFile(path); }); });
}
