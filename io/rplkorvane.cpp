#include "rplkorvane.h"

#include "tablefile.h"

#include <exception>
#include <utility>

namespace korvane {

TRPLKorvane::TRPLKorvane(platform::TComponent* owner)
    : TComponent(owner), fliste(std::make_unique<platform::TStringList>()), fconvert(false), fload(false)
{
}

TRPLKorvane::~TRPLKorvane() = default;

void TRPLKorvane::setListe(const platform::TStrings& lines)
{
    fliste->Assign(lines);
    fplaces = {};
}

void TRPLKorvane::setListe(platform::TStringList&& lines)
{
    fliste->Swap(lines);
    lines.Clear();
    fplaces = {};
}

void TRPLKorvane::setConvert(bool value)
{
    if (!value)
        return;
    // Lines read from a file carry their line in it, which a refusal and a
    // notice name.
    fnotices.clear();
    Converted converted = Convert(*fliste, fplaces);
    if (converted.refusal)
        std::rethrow_exception(converted.refusal);
    WriteTableFile(fFileName, converted.table);
    fmoyenne = converted.table.moyenne;
    fnotices = std::move(converted.notices);
}

void TRPLKorvane::setLoad(bool value)
{
    if (!value)
        return;
    platform::TStringList read = NamingTable(fFileName, [&] { return LoadList(ReadTableInput(Input::File(fFileName))); });
    fliste->Swap(read);
    fplaces = {};
}

}  // namespace korvane
