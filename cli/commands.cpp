// The one table of korvane-cli's commands: the help, the hints of a usage
// error, the dispatch and the bash completion's words all follow it. Its
// texts are French, marked for the catalog; the help gives them to Tr.
#include "present.h"

#include "Translate.h"

namespace cli {

using platform::TrNoop;

// Built on the first call and constant from then on, so references and pointers to its entries
// hold until the program ends.
const std::vector<Command>& Commands()
{
    // A row gives the name, the synopses, the summary, the options, the least and greatest number
    // of arguments, the function to run and, for find and help, a further validation. An option
    // lists its short form, long form, value placeholder and text; nullptr marks a form it lacks
    // or, in third place, a plain switch. find allows a single argument because its --value form
    // takes only TABLE; ValidateFind demands a name otherwise. That form's synopsis must stay
    // last, as ValidateFind quotes synopses.back() in its error.
    static const std::vector<Command> commands{
        {"convert", {TrNoop("convert [-v] [-q] [--strict] TEXTE TABLE")},
         TrNoop("écrit la table TABLE des lignes de définition de TEXTE"),
         {{"-v", "--verbose", nullptr,
           TrNoop("affiche sur la sortie d'erreur les entrées, les quartets, les octets et le compte de chaque seau")},
          {"-q", "--quiet", nullptr, TrNoop("n'affiche aucun avertissement")},
          {nullptr, "--strict", nullptr,
           TrNoop("refuse un texte dont une ligne serait gardée dans la table autrement qu'elle ne se lit (chaque "
                  "avertissement est une erreur) : rien n'est écrit")}},
         2, 2, RunConvert},
        {"load", {TrNoop("load [--lf] TABLE [TEXTE]")},
         TrNoop("écrit en lignes de définition les entrées de TABLE, par valeur"),
         {{nullptr, "--lf", nullptr, TrNoop("termine les lignes par LF au lieu de CR LF")}},
         1, 2, RunLoad},
        {"dump", {TrNoop("dump [--fields] TABLE")}, TrNoop("liste la structure brute de TABLE"),
         {{nullptr, "--fields", nullptr,
           TrNoop("une ligne par champ à la place : sa position en quartets, ses chiffres tels qu'ils sont "
                  "stockés, le champ et son sens, séparés par des TAB")}},
         1, 1, RunDump},
        {"check", {TrNoop("check FICHIER...")},
         TrNoop("signale les défauts de chaque table ou texte de définitions"), {},
         1, kMany, RunCheck},
        {"find", {TrNoop("find TABLE NOM..."), TrNoop("find --value '#HEX' TABLE")},
         TrNoop("affiche les entrées de TABLE de chaque NOM, ou de la valeur HEX"),
         {{nullptr, "--value", "'#HEX'", TrNoop("cherche par la valeur au lieu du nom")}},
         1, kMany, RunFind, ValidateFind},
        {"info", {TrNoop("info TABLE...")}, TrNoop("affiche les chiffres de chaque TABLE, comme convert -v"), {},
         1, kMany, RunInfo},
        {"help", {TrNoop("help [COMMANDE]")},
         TrNoop("affiche syntaxe et options de COMMANDE, ou de chaque commande"), {},
         0, 1, RunHelp, ValidateHelp},
    };
    return commands;
}

}  // namespace cli
