#include "MemoText.h"

#include <string>

namespace platform {

void CheckMemoFits(std::size_t length)
{
    if (length > kMemoCapacity)
        throw EInvalidOperation("Le texte dépasse la capacité du mémo");
}

ETextEncodingError::ETextEncodingError(int line)
    : Exception("Ligne " + std::to_string(line) + " : caractère non représentable dans le fichier")
{
}

}  // namespace platform
