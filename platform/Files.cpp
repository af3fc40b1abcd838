// What the file layer does the same on every system.
#include "Files.h"
#include "SysUtils.h"

namespace platform {

std::string_view UpToNul(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

void SaveTextFile(const std::string& path, const std::string& text)
{
    TReplacingFile file(path);
    try {
        file.Open();
    } catch (const EFolderCreateError&) {
        throw;  // it says why, and which folder
    } catch (const ELinkRefusedError&) {
        throw;  // it names the link
    } catch (const EInOutError& e) {
        throw EFCreateError(path, e.Fault() ? *e.Fault() : FileFault{e.ErrorCode(), 0, path, PathCause::Unknown});
    }
    try {
        file.Write(text.data(), text.size());
        file.Commit();
    } catch (const EInOutError&) {
        throw EWriteError();
    }
}

}  // namespace platform
