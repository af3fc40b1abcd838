/*
 * Turns an error number into a sentence in the user's language. ErrnoText looks the number up in a
 * table fixed at compile time, which holds French texts, and translates the one it finds at the
 * moment of the call; a number the table lacks is handed to SystemErrorNumberText, which words the
 * bare number instead. What counts as a row's number is settled by the ERRNO macro for each
 * system: the written number on Windows, the C library's constant elsewhere, with the two checked
 * against each other on Linux. Nothing here changes at run time, so calls need no order.
 */
#include "ErrnoTexts.h"

#include "Translate.h"

#include <cerrno>

namespace platform {

namespace {

// A text's key. Linux's number is held to its constant where they meet, so
// that the Windows build, which has only the numbers, finds the same text.
#if defined(_WIN32)
#define ERRNO(constant, number) number
#elif defined(__linux__)
// Being consteval, this runs only while compiling, so the check costs nothing at run time.
// Linux(ENOENT, 2) yields 2, whereas a row mistyped as ENOENT with 3 would stop the build. So
// would a Linux architecture that numbers one of these errors differently, instead of letting the
// tables of two builds drift apart unnoticed.
consteval int Linux(int constant, int number)
{
    // A throw has no value, so the expression is an int. When the numbers agree the throw is never
    // evaluated; when they differ it is reached, which a constant expression does not allow, and
    // the compiler rejects the row.
    return constant == number ? constant : throw "not Linux's number of this errno";
}
// Both arguments are used here, so a new row needs a constant that the system's headers define as
// well as its number. This is the build that proves the numbers on which the Windows one relies.
#define ERRNO(constant, number) Linux(constant, number)
#else
// The number is dropped and the system's own constant becomes the key. Where a system gives ENOENT
// the value 44, its row answers to 44 and the 2 beside it plays no part. Every constant named in
// the table must exist there, or the build fails.
#define ERRNO(constant, number) constant
#endif

// One row of the table. It stays a plain aggregate so that kTexts can be constexpr, which also
// means the text pointers refer to static storage and nobody has to free them.
struct Text {
    // The value ErrnoText compares with its argument, in the numbering ERRNO chose. On Windows
    // that is Linux's numbering, not the C runtime's: its EDEADLK is 36, which would find the text
    // for a file name that is too long. A caller there has to pass Linux's number.
    int error;
    // Serves as the text itself and as what Tr is given to translate. The catalog is ordered by
    // its French texts, so a changed word or accent here needs the same change in po/en.po to keep
    // its English.
    const char* french;
};

// Linux has no 41 and no 58.
constexpr Text kTexts[] = {
    {ERRNO(EPERM, 1), TrNoop("Opération non permise")},
    {ERRNO(ENOENT, 2), TrNoop("Aucun fichier ou dossier de ce type")},
    {ERRNO(ESRCH, 3), TrNoop("Aucun processus de ce type")},
    {ERRNO(EINTR, 4), TrNoop("Appel système interrompu")},
    {ERRNO(EIO, 5), TrNoop("Erreur d'entrée/sortie")},
    {ERRNO(ENXIO, 6), TrNoop("Aucun périphérique ou adresse")},
    {ERRNO(E2BIG, 7), TrNoop("Liste d'arguments trop longue")},
    {ERRNO(ENOEXEC, 8), TrNoop("Erreur de format pour exec()")},
    {ERRNO(EBADF, 9), TrNoop("Mauvais descripteur de fichier")},
    {ERRNO(ECHILD, 10), TrNoop("Aucun processus enfant")},
    {ERRNO(EAGAIN, 11), TrNoop("Ressource temporairement non disponible")},
    {ERRNO(ENOMEM, 12), TrNoop("Impossible d'allouer de la mémoire")},
    {ERRNO(EACCES, 13), TrNoop("Permission non accordée")},
    {ERRNO(EFAULT, 14), TrNoop("Mauvaise adresse")},
    {ERRNO(ENOTBLK, 15), TrNoop("Périphérique de type bloc requis")},
    {ERRNO(EBUSY, 16), TrNoop("Périphérique ou ressource occupé")},
    {ERRNO(EEXIST, 17), TrNoop("Le fichier existe")},
    {ERRNO(EXDEV, 18), TrNoop("Lien croisé de périphérique invalide")},
    {ERRNO(ENODEV, 19), TrNoop("Aucun périphérique de ce type")},
    {ERRNO(ENOTDIR, 20), TrNoop("N'est pas un dossier")},
    {ERRNO(EISDIR, 21), TrNoop("Est un dossier")},
    {ERRNO(EINVAL, 22), TrNoop("Argument invalide")},
    {ERRNO(ENFILE, 23), TrNoop("Trop de fichiers ouverts dans le système")},
    {ERRNO(EMFILE, 24), TrNoop("Trop de fichiers ouverts")},
    {ERRNO(ENOTTY, 25), TrNoop("Ioctl() inapproprié pour un périphérique")},
    {ERRNO(ETXTBSY, 26), TrNoop("Fichier texte occupé")},
    {ERRNO(EFBIG, 27), TrNoop("Fichier trop gros")},
    {ERRNO(ENOSPC, 28), TrNoop("Aucun espace disponible sur le périphérique")},
    {ERRNO(ESPIPE, 29), TrNoop("Repérage illégal")},
    {ERRNO(EROFS, 30), TrNoop("Système de fichiers accessible en lecture seulement")},
    {ERRNO(EMLINK, 31), TrNoop("Trop de liens")},
    {ERRNO(EPIPE, 32), TrNoop("Relais brisé (pipe)")},
    {ERRNO(EDOM, 33), TrNoop("Argument numérique hors du domaine")},
    {ERRNO(ERANGE, 34), TrNoop("Résultat numérique hors intervalle")},
    {ERRNO(EDEADLK, 35), TrNoop("Blocage évité des accès aux ressources")},
    {ERRNO(ENAMETOOLONG, 36), TrNoop("Nom de fichier trop long")},
    {ERRNO(ENOLCK, 37), TrNoop("Aucun verrou disponible")},
    {ERRNO(ENOSYS, 38), TrNoop("Fonction non implantée")},
    {ERRNO(ENOTEMPTY, 39), TrNoop("Le dossier n'est pas vide")},
    {ERRNO(ELOOP, 40), TrNoop("Trop de niveaux de liens symboliques")},
    {ERRNO(ENOMSG, 42), TrNoop("Aucun message du type désiré")},
    {ERRNO(EIDRM, 43), TrNoop("Identificateur éliminé")},
    {ERRNO(ECHRNG, 44), TrNoop("Numéro de canal hors intervalle")},
    {ERRNO(EL2NSYNC, 45), TrNoop("Niveau 2 non synchronisé")},
    {ERRNO(EL3HLT, 46), TrNoop("Niveau 3 arrêté")},
    {ERRNO(EL3RST, 47), TrNoop("Niveau 3 réinitialisé")},
    {ERRNO(ELNRNG, 48), TrNoop("Numéro du lien hors intervalle")},
    {ERRNO(EUNATCH, 49), TrNoop("Protocole du pilote non attaché")},
    {ERRNO(ENOCSI, 50), TrNoop("Aucune structure CSI disponible")},
    {ERRNO(EL2HLT, 51), TrNoop("Niveau 2 arrêté")},
    {ERRNO(EBADE, 52), TrNoop("Échange invalide")},
    {ERRNO(EBADR, 53), TrNoop("Descripteur de requête invalide")},
    {ERRNO(EXFULL, 54), TrNoop("Échange plein")},
    {ERRNO(ENOANO, 55), TrNoop("Aucune anode")},
    {ERRNO(EBADRQC, 56), TrNoop("Code de requête invalide")},
    {ERRNO(EBADSLT, 57), TrNoop("Emplacement invalide")},
    {ERRNO(EBFONT, 59), TrNoop("Mauvais format de fichier de fontes")},
    {ERRNO(ENOSTR, 60), TrNoop("Le périphérique n'est pas un flux")},
    {ERRNO(ENODATA, 61), TrNoop("Aucune donnée disponible")},
    {ERRNO(ETIME, 62), TrNoop("Compteur de temps expiré")},
    {ERRNO(ENOSR, 63), TrNoop("Hors des ressources de flux")},
    {ERRNO(ENONET, 64), TrNoop("La machine n'est pas sur le réseau")},
    {ERRNO(ENOPKG, 65), TrNoop("Le paquet n'est pas installé")},
    {ERRNO(EREMOTE, 66), TrNoop("L'objet est distant")},
    {ERRNO(ENOLINK, 67), TrNoop("Le lien a été coupé")},
    {ERRNO(EADV, 68), TrNoop("Erreur d'annonce")},
    {ERRNO(ESRMNT, 69), TrNoop("Erreur srmount")},
    {ERRNO(ECOMM, 70), TrNoop("Erreur de communication lors de l'envoi")},
    {ERRNO(EPROTO, 71), TrNoop("Erreur de protocole")},
    {ERRNO(EMULTIHOP, 72), TrNoop("Tentative de sauts multiples")},
    {ERRNO(EDOTDOT, 73), TrNoop("Erreur spécifique RFS")},
    {ERRNO(EBADMSG, 74), TrNoop("Mauvais message")},
    {ERRNO(EOVERFLOW, 75), TrNoop("Valeur trop grande pour le type de données défini")},
    {ERRNO(ENOTUNIQ, 76), TrNoop("Le nom n'est pas unique sur le réseau")},
    {ERRNO(EBADFD, 77), TrNoop("Descripteur de fichier en mauvais état")},
    {ERRNO(EREMCHG, 78), TrNoop("Adresse distante changée")},
    {ERRNO(ELIBACC, 79), TrNoop("Ne peut accéder à une bibliothèque partagée nécessaire")},
    {ERRNO(ELIBBAD, 80), TrNoop("Accès à une bibliothèque partagée qui est corrompue")},
    {ERRNO(ELIBSCN, 81), TrNoop("La section .lib dans a.out est corrompue")},
    {ERRNO(ELIBMAX, 82), TrNoop("Tentative d'édition de liens à partir de trop de bibliothèques partagées")},
    {ERRNO(ELIBEXEC, 83), TrNoop("Ne peut exécuter directement une bibliothèque partagée")},
    {ERRNO(EILSEQ, 84), TrNoop("Multi-octet ou caractère large invalide ou incomplet")},
    {ERRNO(ERESTART, 85), TrNoop("L'appel système interrompu devrait être relancé")},
    {ERRNO(ESTRPIPE, 86), TrNoop("Erreur de relais de flux")},
    {ERRNO(EUSERS, 87), TrNoop("Trop d'utilisateurs")},
    {ERRNO(ENOTSOCK, 88), TrNoop("Opération de type socket sur un élément qui n'est pas une socket")},
    {ERRNO(EDESTADDRREQ, 89), TrNoop("Adresse de destination requise")},
    {ERRNO(EMSGSIZE, 90), TrNoop("Message trop long")},
    {ERRNO(EPROTOTYPE, 91), TrNoop("Mauvais type de protocole pour la socket")},
    {ERRNO(ENOPROTOOPT, 92), TrNoop("Protocole non disponible")},
    {ERRNO(EPROTONOSUPPORT, 93), TrNoop("Protocole non supporté")},
    {ERRNO(ESOCKTNOSUPPORT, 94), TrNoop("Type de socket non supporté")},
    {ERRNO(EOPNOTSUPP, 95), TrNoop("Opération non supportée")},
    {ERRNO(EPFNOSUPPORT, 96), TrNoop("Famille de protocoles non supportée")},
    {ERRNO(EAFNOSUPPORT, 97), TrNoop("Famille d'adresses non supportée par le protocole")},
    {ERRNO(EADDRINUSE, 98), TrNoop("Adresse déjà utilisée")},
    {ERRNO(EADDRNOTAVAIL, 99), TrNoop("Ne peut attribuer l'adresse demandée")},
    {ERRNO(ENETDOWN, 100), TrNoop("Le réseau ne fonctionne pas")},
    {ERRNO(ENETUNREACH, 101), TrNoop("Le réseau n'est pas accessible")},
    {ERRNO(ENETRESET, 102), TrNoop("Le réseau a rompu la connexion lors de la réinitialisation")},
    {ERRNO(ECONNABORTED, 103), TrNoop("Le logiciel a provoqué l'abandon de la connexion")},
    {ERRNO(ECONNRESET, 104), TrNoop("Connexion ré-initialisée par le correspondant")},
    {ERRNO(ENOBUFS, 105), TrNoop("Aucun espace tampon disponible")},
    {ERRNO(EISCONN, 106), TrNoop("Le point d'extrémité de transport est déjà connecté")},
    {ERRNO(ENOTCONN, 107), TrNoop("Le point d'extrémité de transport n'est pas connecté")},
    {ERRNO(ESHUTDOWN, 108), TrNoop("Ne peut envoyer après l'arrêt du point d'extrémité du transport")},
    {ERRNO(ETOOMANYREFS, 109), TrNoop("Trop de références : ne peut épisser")},
    {ERRNO(ETIMEDOUT, 110), TrNoop("Connexion terminée par expiration du délai d'attente")},
    {ERRNO(ECONNREFUSED, 111), TrNoop("Connexion refusée")},
    {ERRNO(EHOSTDOWN, 112), TrNoop("L'hôte est hors service")},
    {ERRNO(EHOSTUNREACH, 113), TrNoop("Aucune route vers l'hôte")},
    {ERRNO(EALREADY, 114), TrNoop("Opération déjà en cours")},
    {ERRNO(EINPROGRESS, 115), TrNoop("Opération maintenant en cours")},
    {ERRNO(ESTALE, 116), TrNoop("Descripteur de fichier périmé")},
    {ERRNO(EUCLEAN, 117), TrNoop("La structure a besoin d'un nettoyage")},
    {ERRNO(ENOTNAM, 118), TrNoop("N'est pas un fichier de type nommé XENIX")},
    {ERRNO(ENAVAIL, 119), TrNoop("Aucun sémaphore XENIX disponible")},
    {ERRNO(EISNAM, 120), TrNoop("Est un fichier de type nommé")},
    {ERRNO(EREMOTEIO, 121), TrNoop("Erreur d'E/S distante")},
    {ERRNO(EDQUOT, 122), TrNoop("Quota de disque dépassé")},
    {ERRNO(ENOMEDIUM, 123), TrNoop("Aucun médium trouvé")},
    {ERRNO(EMEDIUMTYPE, 124), TrNoop("Mauvais type de médium")},
    {ERRNO(ECANCELED, 125), TrNoop("Opération annulée")},
    {ERRNO(ENOKEY, 126), TrNoop("Clé requise non disponible")},
    {ERRNO(EKEYEXPIRED, 127), TrNoop("Clé expirée")},
    {ERRNO(EKEYREVOKED, 128), TrNoop("La clé a été révoquée")},
    {ERRNO(EKEYREJECTED, 129), TrNoop("La clé a été rejetée par le service")},
    {ERRNO(EOWNERDEAD, 130), TrNoop("Le propriétaire est mort")},
    {ERRNO(ENOTRECOVERABLE, 131), TrNoop("État non récupérable")},
    {ERRNO(ERFKILL, 132), TrNoop("Opération impossible à cause du RF-kill")},
    {ERRNO(EHWPOISON, 133), TrNoop("La page mémoire a une erreur matérielle")},
};

#undef ERRNO

}  // namespace

// The argument must be an actual error: no row stands for 0, so success would come out as a
// numbered system error. On Linux, 13 gives the text for a refused permission.
std::string ErrnoText(int error)
{
    // A plain scan that stops at the first match, so the rows need no sorting. That matters where
    // the keys are the system's own constants, which need not rise in the order the rows are
    // written.
    for (const Text& text : kTexts)
        if (text.error == error)
            return Tr(text.french);
    // On Linux this is where 41 and 58 end up, as does anything negative or above 133. The caller
    // gets a usable sentence in each case, with no separate sign that the lookup failed.
    return SystemErrorNumberText(error);
}

// Looks in no table, so the number shown is exactly the one passed in, in whatever numbering the
// caller has. Given 5, it words a system error 5 even where ErrnoText would have a proper sentence
// for it.
std::string SystemErrorNumberText(int native)
{
    // The number goes in as text at the %s, so one catalog entry covers every error. Joining it to
    // the sentence before translation would make a different text for each number, none of which
    // the catalog could list.
    return TrFormat("erreur système %s", {std::to_string(native)});
}

}  // namespace platform
