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
    const ComposedTable table = ComposeTable(*fliste);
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
