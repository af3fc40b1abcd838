// The back end's own helpers: text between UTF-8 and Windows' UTF-16, and
// the fonts a description names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "windows/Windows.h"

#include <string>
#include <string_view>

namespace platform::win32 {

// The file layer's conversions, for captions and texts too.
using native::Utf8;
using native::Wide;

// A font of the face and character height in pixels; nullptr when the face is empty.
HFONT CreateDesignFont(const char* face, int pixelSize);

// The control ids: the form finds a control's handler by its handle, so an
// id only has to stay clear of IDOK and IDCANCEL, which the dialog keys send.
inline constexpr int kFirstControlId = 100;

}  // namespace platform::win32
