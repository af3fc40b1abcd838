#include "SysUtils.h"

namespace platform {

std::string InOutErrorMessage(int code, int native)
{
    switch (code) {
    case iocode::kFileNotFound: return "Fichier introuvable";
    case iocode::kPathNotFound: return "Nom de fichier incorrect";
    case iocode::kTooManyOpenFiles: return "Trop de fichiers ouverts";
    case iocode::kAccessDenied: return "Accès au fichier refusé";
    case iocode::kWriteProtected: return "Système de fichiers en lecture seule";
    case iocode::kReadPastEnd: return "Lecture au delà de la fin de fichier";
    case iocode::kDiskFull: return "Disque plein";
    case iocode::kInvalidNumericInput: return "Saisie numérique incorrecte";
    case iocode::kSystemError: return "Erreur E/S : " + SystemErrorText(native);
    default: return "Erreur E/S " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

EInOutError::EInOutError(FileFault fault)
    : Exception(InOutErrorMessage(fault.code, fault.native), fault), code_(fault.code) {}

EFolderCreateError::EFolderCreateError(const std::string& folder, int code)
    : EFolderCreateError(folder, FileFault{code, 0, folder, PathCause::Unknown}) {}

EFolderCreateError::EFolderCreateError(const std::string& folder, const FileFault& why)
    : EInOutError(why.code, "Ne peut créer de fichier dans le dossier " + folder + " : "
                                + InOutErrorMessage(why.code, why.native)) {}

namespace {

const char kForeignLink[] = " : il appartient à un autre utilisateur, dans un dossier partagé";

}  // namespace

ELinkRefusedError::ELinkRefusedError(const std::string& path, const std::string& link)
    : EInOutError(iocode::kAccessDenied, "Ne suit pas le lien symbolique " + link + kForeignLink,
                  link == path ? std::optional(FileFault{iocode::kAccessDenied, 0, link, PathCause::ForeignLink})
                               : std::nullopt) {}

ENotRegularFileError::ENotRegularFileError(const std::string& path)
    : EInOutError(iocode::kAccessDenied, "Ne peut écrire dans " + path + " : ce n'est pas un fichier ordinaire",
                  FileFault{iocode::kAccessDenied, 0, path, PathCause::NotRegular}) {}

namespace {

const char kNotSynced[] = "mais son dossier n'est peut-être pas encore sur le disque : ";

}  // namespace

EFolderNotSyncedError::EFolderNotSyncedError(const FileFault& why)
    : EInOutError(why.code, "Le fichier " + why.path + " est remplacé, " + kNotSynced
                                + InOutErrorMessage(why.code, why.native),
                  FileFault{why.code, why.native, why.path, PathCause::NotSynced}) {}

EFOpenError::EFOpenError(const std::string& path, FileFault why)
    : EStreamError("Ne peut ouvrir le fichier " + path, std::move(why)) {}

EFCreateError::EFCreateError(const std::string& path, FileFault why)
    : EStreamError("Ne peut créer le fichier " + path, std::move(why)) {}

namespace {

const char kWriteError[] = "Erreur d'écriture dans le flux";
const char kReadError[] = "Erreur de lecture du flux";

}  // namespace

EWriteError::EWriteError() : EStreamError(kWriteError) {}

EWriteError::EWriteError(FileFault why) : EStreamError(kWriteError, std::move(why)) {}

EReadError::EReadError() : EStreamError(kReadError) {}

EReadError::EReadError(FileFault why) : EStreamError(kReadError, std::move(why)) {}

std::string ErrorText(const Exception& e, Detail detail)
{
    const FileFault* fault = e.Fault();
    if (detail == Detail::Window || fault == nullptr)
        return e.Message();
    switch (fault->cause) {
    case PathCause::IsFolder: return "Est un dossier, pas un fichier";
    case PathCause::MissingFolder: return "Dossier introuvable";
    case PathCause::FolderDenied: return "Accès au dossier refusé";
    case PathCause::MissingFile: return InOutErrorMessage(iocode::kFileNotFound);
    case PathCause::FileDenied: return InOutErrorMessage(iocode::kAccessDenied);
    case PathCause::ForeignLink: return std::string("Ne suit pas le lien symbolique") + kForeignLink;
    case PathCause::NotRegular: return "Est un tube ou une socket, pas un fichier";
    case PathCause::NotSynced:
        return std::string("Fichier remplacé, ") + kNotSynced + InOutErrorMessage(fault->code, fault->native);
    case PathCause::Unknown: break;
    }
    return InOutErrorMessage(fault->code, fault->native);
}

std::string DisplayText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace platform
