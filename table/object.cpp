#include "object.h"

#include "Translate.h"

namespace korvane {

using namespace layout;

ENotATable NotATable()
{
    return ENotATable(platform::Tr("N'est pas une table de définitions valide."));
}

TableObject::TableObject(std::string_view fileBytes)
{
    if (fileBytes.size() > kMaxTableFileSize || fileBytes.size() < kFileHeader.size())
        Refuse();
    // Only the object is expanded: with the header as well, the largest
    // tables the writer makes would not fit the working text.
    text_ = std::make_unique<char[]>(kWorkingTextSize);
    digits_ = ExpandObject(fileBytes, text_.get());
}

void TableObject::Refuse() const
{
    throw NotATable();
}

void TableObject::RequireReadable() const
{
    if (!HasFixedFields() || !HasProlog() || Length() > Data() || Base() > Length())
        Refuse();
}

}  // namespace korvane
