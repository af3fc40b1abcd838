// The page's words. The page is written in French, as korvane-cli speaks by
// default; here is each text's English, keyed by its French exactly as the
// page and views write it (tests/catalog holds both to this list). The
// language is the one chosen on the page, remembered in this browser, else
// the browser's first French or English one; a browser that asks only for
// other languages gets English, one that asks for none French.
'use strict';
const korvaneWords = (function () {
  const english = {
    // index.html
    "Des tables de définitions HP48 à partir de texte, et l'inverse. Choisissez un fichier ci-dessous ou déposez-en un n'importe où sur la page ; il reste sur cet ordinateur : rien n'est envoyé nulle part.":
      'HP48 definition tables from text, and back. Choose a file below or drop one anywhere on the page; it stays on this computer: nothing is sent anywhere.',
    'Langue': 'Language',
    'Démarrage…': 'Starting…',
    'Du texte de définitions à la table': 'Definitions text to table',
    'Texte de définitions': 'Definitions text',
    'Avertissements et erreurs': 'Warnings and errors',
    'Télécharger la table': 'Download the table',
    'Chiffres de la table écrite': 'Figures of the table written',
    'Table': 'Table',
    'Fichier de table': 'Table file',
    'Nom': 'Name',
    'Chercher par nom': 'Find by name',
    'Valeur': 'Value',
    'Chercher par valeur': 'Find by value',
    'Trouvé': 'Found',
    'Vérification': 'Check',
    'Chiffres': 'Figures',
    'Entrées par seau': 'Entries per bucket',
    'Seau': 'Bucket',
    'Entrées': 'Entries',
    'Lignes de définition, par ordre de valeur': 'Definition lines, in value order',
    'Télécharger le texte': 'Download the text',
    'Structure': 'Structure',
    'Champ par champ': 'Field by field',
    '500 précédents': 'Previous 500',
    '500 suivants': 'Next 500',
    "Déposez un texte de définitions ou un fichier de table n'importe où sur la page ; un fichier qui commence par HPHP48- est lu comme une table.":
      'Drop a definitions text or a table file anywhere on the page; a file that begins with HPHP48- is read as a table.',
    // page.js
    'Ce navigateur ne peut pas démarrer le code des tables : %s': 'This browser cannot start the table code: %s',
    'Ce navigateur ne peut pas exécuter le code des tables : %s': 'This browser cannot run the table code: %s',
    "Le code des tables s'est arrêté : %s": 'The table code stopped: %s',
    "%s a changé ou disparu depuis qu'il a été choisi : choisissez-le à nouveau.":
      '%s changed or went away after it was chosen: choose it again.',
    "Le navigateur n'a pas pu lire %s : choisissez-le à nouveau.": 'The browser could not read %s: choose it again.',
    'Conversion de %s…': 'Converting %s…',
    'Aucun avertissement, aucune erreur.': 'No warning, no error.',
    "%s : aucune table n'est écrite.": '%s: no table written.',
    'Télécharger %s': 'Download %s',
    '%1$s : la table %2$s est prête.': '%1$s: table %2$s ready.',
    'Lecture de %s…': 'Reading %s…',
    'Aucun défaut : la table est saine.': 'No finding: the table is sound.',
    '%s : non lu.': '%s: not read.',
    '%s est lu.': '%s read.',
    'Trouvé par valeur': 'Found by value',
    'Trouvé par nom': 'Found by name',
    'Pris %1$s ; laissé %2$s : déposez un fichier à la fois.': 'Took %1$s; left %2$s: drop one file at a time.',
    'Prêt.': 'Ready.',
    // views.js
    'Quartet': 'Nibble',
    'Chiffres stockés': 'Digits as stored',
    'Champ': 'Field',
    'Sens': 'Meaning',
    'Champs %1$s à %2$s sur %3$s': 'Fields %1$s to %2$s of %3$s',
    '%1$s seaux tenant %2$s entrées, de %3$s à %4$s par seau ; le tableau qui suit donne chaque compte.':
      '%1$s buckets holding %2$s entries, from %3$s to %4$s in a bucket; the table that follows lists each count.',
    'Seau %1$s : %2$s': 'Bucket %1$s: %2$s',
  };
  const kept = 'korvane-language';

  function asked() {
    try {
      const chosen = localStorage.getItem(kept);
      if (chosen === 'fr' || chosen === 'en')
        return chosen;
    } catch (e) {
      // a page whose storage is off goes by the browser
    }
    const list = navigator.languages && navigator.languages.length ? navigator.languages
      : (navigator.language ? [navigator.language] : []);
    for (const tag of list) {
      const language = String(tag).toLowerCase().split(/[-_]/)[0];
      if (language === 'fr' || language === 'en')
        return language;
    }
    return list.length ? 'en' : 'fr';
  }
  const language = asked();

  function tr(french) {
    return language === 'en' && Object.prototype.hasOwnProperty.call(english, french) ? english[french] : french;
  }
  // tr, then each %s replaced by the next argument, %N$s by the Nth, %% by %.
  function trFormat(french, ...args) {
    let next = 0;
    return tr(french).replace(/%(?:(\d+)\$)?s|%%/g, (place, position) => {
      if (place === '%%')
        return '%';
      const at = position ? Number(position) - 1 : next++;
      return at < args.length ? String(args[at]) : '';
    });
  }
  // A text as the page writes it: its blanks, line breaks among them, as one space.
  const text = (element) => element.textContent.replace(/\s+/g, ' ').trim();
  // The page's own words, written in French in index.html: data-tr marks an
  // element whose text is one, data-tr-label one whose aria-label is.
  function translate(root) {
    document.documentElement.lang = language;
    for (const element of root.querySelectorAll('[data-tr]'))
      element.textContent = tr(text(element));
    for (const element of root.querySelectorAll('[data-tr-label]'))
      element.setAttribute('aria-label', tr(element.getAttribute('aria-label')));
  }
  // The page starts again in the language chosen, which this browser keeps.
  function choose(chosen) {
    try {
      localStorage.setItem(kept, chosen);
    } catch (e) {
      return;  // nowhere to keep it: the page stays as it is
    }
    location.reload();
  }
  return { language: language, english: english, tr: tr, trFormat: trFormat, translate: translate, choose: choose };
})();
