#include "Graphics.h"

#include "FontFaces.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

QString InstalledFamily(const QString& name)
{
    // Listing the families reads the font database once; looking a missing
    // name up on its own would ask fontconfig for aliases each time.
    const QStringList families = QFontDatabase::families();
    const QByteArray utf8 = name.toUtf8();
    const std::string_view face = InstalledFace(std::string_view(utf8.constData(), utf8.size()), [&](std::string_view candidate) {
        return families.contains(QString::fromUtf8(candidate.data(), qsizetype(candidate.size())), Qt::CaseInsensitive);
    });
    return face.data() == utf8.constData() ? name : QString::fromUtf8(face.data(), qsizetype(face.size()));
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
