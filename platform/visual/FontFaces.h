// Faces drawn with the same widths as the fonts forms name, for systems
// that lack those: a form keeps its layout in the first one installed.
#pragma once

#include <array>
#include <cctype>
#include <string_view>

namespace platform {

struct TFaceSubstitute {
    const char* name;
    std::array<const char*, 4> faces;
};

inline bool EqualFold(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline const TFaceSubstitute kFaceSubstitutes[] = {
    {"MS Sans Serif", {"Liberation Sans", "Arimo", "Arial", "DejaVu Sans"}},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
};

// The face to draw name with: name itself when installed(name), else the
// first installed substitute, else name as it stands.
template <typename Installed>
std::string_view InstalledFace(std::string_view name, Installed&& installed)
{
    if (installed(name))
        return name;
    for (const TFaceSubstitute& substitute : kFaceSubstitutes) {
        if (!EqualFold(name, substitute.name))
            continue;
        for (const char* face : substitute.faces)
            if (installed(face))
                return face;
    }
    return name;
}

}  // namespace platform
