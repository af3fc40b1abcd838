// info: a table's figures, as convert -v gives them for the table it writes.
#include "commands.h"

namespace korvane {

TableFigures Info(const TableBytes& table)
{
    return ReadFigures(table);
}

}  // namespace korvane
