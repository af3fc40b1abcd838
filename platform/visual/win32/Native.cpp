/*
 * Creates the font that a description names, after checking its face against the fonts installed
 * on the system; the caller owns the result and frees it with DeleteObject.
 */
#include "Native.h"

#include "FontFaces.h"

namespace platform::win32 {

namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration, as one match is enough.
    return 0;
}

bool Installed(std::string_view face)
{
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring wide = Wide(face);
    // lfFaceName holds 32 characters with its NUL, so 31 is the longest face; the zeroed structure
    // supplies the NUL that copy leaves out.
    if (wide.size() >= LF_FACESIZE)
        return false;
    wide.copy(font.lfFaceName, wide.size());
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &font, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

HFONT CreateDesignFont(const char* name, int pixelSize)
{
    if (!name || !*name)
        return nullptr;
    const std::string_view face = InstalledFace(name, Installed);
    // A negative height is the character height, without the leading.
    return ::CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(face).c_str());
}

}  // namespace platform::win32
