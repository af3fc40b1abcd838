#include "Dialogs.h"

#include "Forms.h"
#include "Native.h"

#include <commdlg.h>

namespace platform {

bool TFileDialog::Execute()
{
    // The longest path the wide API takes.
    std::wstring buffer(32768, L'\0');
    const std::wstring last = win32::Wide(fileName_);
    if (last.size() < buffer.size())
        buffer.replace(0, last.size(), last);
    const auto* form = dynamic_cast<const TForm*>(Owner());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form ? static_cast<HWND>(form->Handle()) : ::GetActiveWindow();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // The only option: no read-only check box. No overwrite prompt, no test
    // that the file or its folder exists.
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    const BOOL chosen = save_ ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (!chosen)
        return false;
    buffer.resize(buffer.find(L'\0'));
    if (buffer.empty())
        return false;
    fileName_ = win32::Utf8(buffer);
    return true;
}

}  // namespace platform
