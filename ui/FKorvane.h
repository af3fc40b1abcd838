// The main window: the memo, the four file commands and the structure dump.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "rplkorvane.h"
#include "StdCtrls.h"

#include <string>
#include <vector>

class TForm1 : public platform::TForm {
public:
    TForm1();

    korvane::TRPLKorvane* RPLKorvane1;
    platform::TButton* Button1;
    platform::TButton* Button2;
    platform::TButton* Button3;
    platform::TOpenDialog* OpenDialog1;
    platform::TMemo* Memo1;
    platform::TButton* Button4;
    platform::TSaveDialog* SaveDialog1;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void FormDblClick();

    // The file work of the commands, once their dialog has named the file.
    void OpenTextFile(const std::string& path);
    void LoadTableFile(const std::string& path);
    void DumpStructure(const std::string& path);

    // A file named on the command line or dropped on the window: a table
    // file loads as "Load HP48 File" loads it, any other file opens as
    // "Open Text File" opens it, and the open dialog offers it next time.
    void OpenFile(const std::string& path);
    // The file of the command line (the program's name, then the file),
    // opened once the message loop runs.
    void OpenCommandLine(const std::vector<std::string>& arguments);

private:
    // The file liste was last filled from, for the words of convert's
    // warnings and refusals.
    std::string source_;
};

