// The open and save dialogs of the class library; each visual back end
// gives Execute.
#pragma once

#include "Classes.h"

#include <string>

namespace platform {

// No filter, no default extension and no check that the file or its folder
// exists; the last chosen name is offered again the next time.
class TFileDialog : public TComponent {
public:
    // Shows the dialog; false when it is cancelled, which changes nothing.
    bool Execute();

    // The chosen path, as the file layer takes paths (UTF-8 on Windows).
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }

protected:
    TFileDialog(TComponent* owner, bool save) : TComponent(owner), save_(save) {}

private:
    bool save_;
    std::string fileName_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, false) {}
};

// Gives no overwrite prompt.
class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, true) {}
};

}  // namespace platform
