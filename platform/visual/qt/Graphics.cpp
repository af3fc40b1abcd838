#include "Graphics.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

namespace {

struct Substitute {
    const char* name;
    QStringList faces;
};

// Faces drawn with the same widths, so that a form keeps its layout.
const Substitute kSubstitutes[] = {
    {"MS Sans Serif", {"Liberation Sans", "Arimo", "Arial", "DejaVu Sans"}},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
};

bool Installed(const QStringList& families, const QString& name)
{
    return families.contains(name, Qt::CaseInsensitive);
}

}  // namespace

QString InstalledFamily(const QString& name)
{
    // Listing the families reads the font database once; looking a missing
    // name up on its own would ask fontconfig for aliases each time.
    const QStringList families = QFontDatabase::families();
    if (Installed(families, name))
        return name;
    for (const Substitute& substitute : kSubstitutes) {
        if (name.compare(QLatin1String(substitute.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& face : substitute.faces) {
            if (Installed(families, face))
                return face;
        }
    }
    return name;
}

QFont DesignFont(QFont base, const QString& name, int pixelSize)
{
    if (!name.isEmpty())
        base.setFamilies({InstalledFamily(name)});
    if (pixelSize > 0)
        base.setPixelSize(pixelSize);
    return base;
}

}  // namespace platform
