/*
 * Builds the messages of the file and stream exceptions and picks the text a front end shows for
 * them. Each constructor composes its message at once and, where it can, hands a FileFault to the
 * base class beside it. ErrorText later chooses between the two: the stored message, or a text
 * worked out from the fault's cause and code. Whether a constructor passes a fault on therefore
 * decides what a command line says.
 */
#include "SysUtils.h"

#include "Translate.h"

namespace platform {

// native counts only for kSystemError. A code without a case of its own, such as kFileNotOpen, is
// shown by its number: 103 ends the text "Erreur E/S 103" before translation.
std::string InOutErrorMessage(int code, int native)
{
    switch (code) {
    case iocode::kFileNotFound: return Tr("Fichier introuvable");
    case iocode::kPathNotFound: return Tr("Nom de fichier incorrect");
    case iocode::kTooManyOpenFiles: return Tr("Trop de fichiers ouverts");
    case iocode::kAccessDenied: return Tr("Accès au fichier refusé");
    case iocode::kWriteProtected: return Tr("Système de fichiers en lecture seule");
    case iocode::kReadPastEnd: return Tr("Lecture au delà de la fin de fichier");
    case iocode::kDiskFull: return Tr("Disque plein");
    case iocode::kInvalidNumericInput: return Tr("Saisie numérique incorrecte");
    case iocode::kSystemError: return TrFormat("Erreur E/S : %s", {SystemErrorText(native)});
    default: return TrFormat("Erreur E/S %s", {std::to_string(code)});
    }
}

// Carries no fault, so ErrorText gives this message for either Detail.
EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

EInOutError::EInOutError(FileFault fault)
    : Exception(InOutErrorMessage(fault.code, fault.native), fault), code_(fault.code) {}

EFolderCreateError::EFolderCreateError(const std::string& folder, int code)
    : EFolderCreateError(folder, FileFault{code, 0, folder, PathCause::Unknown}) {}

// The fault is not handed to the base: its own text would lack the folder, whereas ErrorText now
// falls back on this message, which holds both the folder and the reason.
EFolderCreateError::EFolderCreateError(const std::string& folder, const FileFault& why)
    : EInOutError(why.code, TrFormat("Ne peut créer de fichier dans le dossier %1$s : %2$s",
                                     {folder, InOutErrorMessage(why.code, why.native)})) {}

// When path "a" leads to another link "b", the fault is left out, so that ErrorText returns the
// message naming "b"; with a fault it would return the ForeignLink text, which names no link.
ELinkRefusedError::ELinkRefusedError(const std::string& path, const std::string& link)
    : EInOutError(iocode::kAccessDenied,
                  TrFormat("Ne suit pas le lien symbolique %s : il appartient à un autre utilisateur, dans un "
                           "dossier partagé", {link}),
                  link == path ? std::optional(FileFault{iocode::kAccessDenied, 0, link, PathCause::ForeignLink})
                               : std::nullopt) {}

EProcessLinkError::EProcessLinkError(const std::string& path, const std::string& link)
    : EInOutError(iocode::kAccessDenied,
                  TrFormat("Ne suit pas le lien %s : il mène à ce qu'un processus a ouvert, pas à un nom de fichier",
                           {link}),
                  link == path ? std::optional(FileFault{iocode::kAccessDenied, 0, link, PathCause::ProcessLink})
                               : std::nullopt) {}

ENotRegularFileError::ENotRegularFileError(const std::string& path)
    : EInOutError(iocode::kAccessDenied, TrFormat("Ne peut écrire dans %s : ce n'est pas un fichier ordinaire", {path}),
                  FileFault{iocode::kAccessDenied, 0, path, PathCause::NotRegular}) {}

// The fault keeps the code and native error of why but replaces its cause, because ErrorText picks
// the sentence by cause and then appends the reason from those two numbers.
EFolderNotSyncedError::EFolderNotSyncedError(const FileFault& why, bool replaced)
    : EInOutError(why.code,
                  replaced ? TrFormat("Le fichier %1$s est remplacé, mais son dossier n'est peut-être pas encore sur "
                                      "le disque : %2$s", {why.path, InOutErrorMessage(why.code, why.native)})
                           : TrFormat("Le fichier %1$s est écrit, mais son dossier n'est peut-être pas encore sur le "
                                      "disque : %2$s", {why.path, InOutErrorMessage(why.code, why.native)}),
                  FileFault{why.code, why.native, why.path, replaced ? PathCause::NotSynced : PathCause::NewNotSynced}) {}

// The message names the file but not the reason; that stays in the fault, where ErrorText finds it
// for Detail::Cause.
EFOpenError::EFOpenError(const std::string& path, FileFault why)
    : EStreamError(TrFormat("Ne peut ouvrir le fichier %s", {path}), std::move(why)) {}

EFCreateError::EFCreateError(const std::string& path, FileFault why)
    : EStreamError(TrFormat("Ne peut créer le fichier %s", {path}), std::move(why)) {}

EWriteError::EWriteError() : EStreamError(Tr("Erreur d'écriture dans le flux")) {}

EWriteError::EWriteError(FileFault why) : EStreamError(Tr("Erreur d'écriture dans le flux"), std::move(why)) {}

EReadError::EReadError() : EStreamError(Tr("Erreur de lecture du flux")) {}

EReadError::EReadError(FileFault why) : EStreamError(Tr("Erreur de lecture du flux"), std::move(why)) {}

// Without a fault there is nothing to add to the message, whatever the detail asked for. Otherwise
// the cause is tried first, as it is more precise than the code, and the texts made here leave out
// the fault's path.
std::string ErrorText(const Exception& e, Detail detail)
{
    const FileFault* fault = e.Fault();
    if (detail == Detail::Window || fault == nullptr)
        return e.Message();
    switch (fault->cause) {
    case PathCause::IsFolder: return Tr("Est un dossier, pas un fichier");
    case PathCause::MissingFolder: return Tr("Dossier introuvable");
    case PathCause::FolderDenied: return Tr("Accès au dossier refusé");
    // The code is fixed by the cause here, not read from the fault: a fault holding kPathNotFound
    // with this cause still reads as a file not found.
    case PathCause::MissingFile: return InOutErrorMessage(iocode::kFileNotFound);
    case PathCause::FileDenied: return InOutErrorMessage(iocode::kAccessDenied);
    case PathCause::ForeignLink: return Tr("Ne suit pas le lien symbolique : il appartient à un autre utilisateur, dans un dossier partagé");
    case PathCause::ProcessLink:
        return Tr("Ne suit pas le lien : il mène à ce qu'un processus a ouvert, pas à un nom de fichier");
    case PathCause::NotRegular: return Tr("Est un tube ou une socket, pas un fichier");
    case PathCause::NotSynced:
        return TrFormat("Fichier remplacé, mais son dossier n'est peut-être pas encore sur le disque : %s",
                        {InOutErrorMessage(fault->code, fault->native)});
    case PathCause::NewNotSynced:
        return TrFormat("Fichier écrit, mais son dossier n'est peut-être pas encore sur le disque : %s",
                        {InOutErrorMessage(fault->code, fault->native)});
    case PathCause::Unknown: break;
    }
    // Reached for PathCause::Unknown, where the code and the system's error are all that is known.
    return InOutErrorMessage(fault->code, fault->native);
}

std::string DisplayText(const std::string& message)
{
    // The emptiness test must come first, since back() needs a character. The cast matters where
    // char is signed: the last byte of a UTF-8 "é" is 0xA9, 169 unsigned but negative otherwise,
    // and would get no full stop. "Disque plein" gains one, while a message ending in "." (46) or
    // ")" (41) stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace platform
