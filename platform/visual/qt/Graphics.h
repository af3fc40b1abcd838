// Fonts as forms name them: a face and a height in pixels.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The class library's own font, which forms and dialogs start from.
inline constexpr const char* kDefaultFontName = "MS Sans Serif";
inline constexpr int kDefaultFontPixelSize = 11;

// The installed face that draws a font named in a form: the font itself
// where it is installed, else the first installed face of the same metrics,
// else the name as it stands. Asking Qt for a face it lacks costs a
// fontconfig search on every first use, so forms ask for this one.
QString InstalledFamily(const QString& name);

// `base` with the face and pixel height a form names; an empty name or a
// size of 0 keeps that part of `base`.
QFont DesignFont(QFont base, const QString& name, int pixelSize);

}  // namespace platform
