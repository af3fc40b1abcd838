#include "SysUtils.h"

namespace platform {

std::string InOutErrorMessage(int code)
{
    switch (code) {
    case 2: return "Fichier introuvable";
    case 3: return "Nom de fichier incorrect";
    case 4: return "Trop de fichiers ouverts";
    case 5: return "Accès au fichier refusé";
    case 100: return "Lecture au delà de la fin de fichier";
    case 101: return "Disque plein";
    case 106: return "Saisie numérique incorrecte";
    default: return "Erreur E/S " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

EFolderCreateError::EFolderCreateError(const std::string& folder, int code)
    : EInOutError(code, "Ne peut créer de fichier dans le dossier " + folder + " : " + InOutErrorMessage(code)) {}

ELinkRefusedError::ELinkRefusedError(const std::string& link)
    : EInOutError(5, "Ne suit pas le lien symbolique " + link
                         + " : il appartient à un autre utilisateur, dans un dossier partagé") {}

EFOpenError::EFOpenError(const std::string& path)
    : EStreamError("Ne peut ouvrir le fichier " + path) {}

EFCreateError::EFCreateError(const std::string& path)
    : EStreamError("Ne peut créer le fichier " + path) {}

EWriteError::EWriteError() : EStreamError("Erreur d'écriture dans le flux") {}

EReadError::EReadError() : EStreamError("Erreur de lecture du flux") {}

std::string DisplayText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace platform
