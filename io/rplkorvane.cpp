#include "rplkorvane.h"

#include "composer.h"
#include "layout.h"
#include "lists.h"
#include "reader.h"
#include "tablefile.h"

namespace korvane {

TRPLKorvane::TRPLKorvane(platform::TComponent* owner)
    : TComponent(owner), fliste(std::make_unique<platform::TStringList>()), fconvert(false), fload(false)
{
}

TRPLKorvane::~TRPLKorvane() = default;

void TRPLKorvane::setListe(const platform::TStrings& lines)
{
    fliste->Assign(lines);
}

void TRPLKorvane::setListe(platform::TStringList&& lines)
{
    fliste->Swap(lines);
    lines.Clear();
}

void TRPLKorvane::setConvert(bool value)
{
    if (!value)
        return;
    // Lines read from a file carry their line in it, which a refusal names.
    std::vector<std::size_t> numbers;
    for (int i = 0; i < fliste->Count(); ++i)
        numbers.push_back(fliste->Objects(i) > 0 ? static_cast<std::size_t>(fliste->Objects(i)) : i + 1u);
    const ComposedTable table = ComposeTable(*fliste, &numbers);
    WriteTableFile(fFileName, table);
    fmoyenne = table.moyenne;
}

void TRPLKorvane::setLoad(bool value)
{
    if (!value)
        return;
    const std::string bytes = ReadTableFile(fFileName);
    ReadTable(bytes, fFileName, *fliste);
}

}  // namespace korvane
