// The page: hands the chosen or dropped file to the table code, which runs in
// a worker so that a large file never freezes the page, and shows what comes
// back. The format lives only in the compiled core.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const { tr, trFormat } = korvaneWords;
  korvaneWords.translate(document);
  for (const language of ['fr', 'en']) {
    const button = $('language-' + language);
    button.setAttribute('aria-pressed', String(language === korvaneWords.language));
    button.addEventListener('click', () => {
      if (language !== korvaneWords.language)
        korvaneWords.choose(language);
    });
  }
  const status = $('status');
  const decoder = new TextDecoder();
  const shown = (bytes) => (bytes ? decoder.decode(bytes) : '');
  const shownLines = (list) => (list || []).map(shown).join('\n');

  let worker;
  try {
    const source = '(' + korvaneWorker.toString() + ')()';
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  } catch (e) {
    status.textContent = trFormat('Ce navigateur ne peut pas démarrer le code des tables : %s', e.message);
    return;
  }

  // One answer per call, in the order of the calls.
  const waiting = new Map();
  let nextCall = 1;
  let startedCore;
  const ready = new Promise((resolve) => { startedCore = resolve; });
  // Once set, the table code cannot answer: every call gets this error.
  let stopped = null;
  worker.onmessage = (event) => {
    if (event.data.ready) {
      startedCore();
      return;
    }
    if (event.data.notStarted) {
      stopped = trFormat('Ce navigateur ne peut pas exécuter le code des tables : %s', event.data.notStarted);
      status.textContent = stopped;
      startedCore();
      return;
    }
    const answer = waiting.get(event.data.id);
    waiting.delete(event.data.id);
    answer(event.data.result);
  };
  // A worker that died answers nothing more: every call waiting gets its error.
  worker.onerror = (event) => {
    const error = stopped = trFormat("Le code des tables s'est arrêté : %s", event.message);
    status.textContent = error;
    for (const answer of waiting.values())
      answer({ failed: true, error: error });
    waiting.clear();
  };
  // A file's name as the table code shows names in its messages
  // (table/controlbytes): a control character as \xHH, TAB as it is, a C1
  // one as the two bytes of its UTF-8.
  const shownName = (name) => name.replace(/[\u0000-\u0008\u000a-\u001f\u007f-\u009f]/g, (c) => {
    const hex = (n) => '\\x' + n.toString(16).toUpperCase().padStart(2, '0');
    const code = c.charCodeAt(0);
    return code < 0x80 ? hex(code) : hex(0xC2) + hex(code);
  });
  // A file the browser did not read, in the page's words: a File is the file
  // as it was when chosen, and the browser reads it only as long as it stays
  // so. The browser's exception names nothing the user can act on.
  function unreadText(name, reason) {
    if (reason === 'NotFoundError' || reason === 'NotReadableError')
      return trFormat("%s a changé ou disparu depuis qu'il a été choisi : choisissez-le à nouveau.", shownName(name));
    return trFormat("Le navigateur n'a pas pu lire %s : choisissez-le à nouveau.", shownName(name));
  }
  // The worker reads the file itself: the page's thread never holds its
  // bytes. A find brings no file: it looks in the table opened last. The
  // table code answers in the page's language.
  function call(name, file, ...args) {
    return ready.then(() => new Promise((resolve) => {
      if (stopped)
        return resolve({ failed: true, error: stopped });
      const id = nextCall++;
      waiting.set(id, resolve);
      worker.postMessage({ id: id, call: name, file: file, args: args, english: korvaneWords.language === 'en' });
    })).then((result) => (result && result.unread
      ? { failed: true, error: unreadText(file.name, result.unread) } : result));
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  const stem = (name) => name.replace(/\.[^.]*$/, '') || name;

  // The input shows the file as if it had been chosen there, so that it
  // names the file the page shows.
  function showChosen(input, file) {
    try {
      const chosen = new DataTransfer();
      chosen.items.add(file);
      input.files = chosen.files;
    } catch (e) {
      input.value = '';  // a browser that cannot shows no name rather than an earlier one
    }
  }

  // A definitions text: convert's warnings and errors, then its table, which
  // opens in the Table section as if it had been chosen there.
  let table = null;
  let textRun = 0;
  async function convertText(file) {
    const run = ++textRun;
    const tablesBefore = tableRun;
    const started = performance.now();
    table = null;
    $('save-table').disabled = true;
    $('save-table').textContent = tr('Télécharger la table');
    $('messages').textContent = '';
    $('figures').textContent = '';
    status.textContent = trFormat('Conversion de %s…', shownName(file.name));
    const result = await call('convert', file, file.name);
    if (run !== textRun)
      return;
    const messages = shownLines(result.messages) || result.error || '';
    $('messages').textContent = messages || tr('Aucun avertissement, aucune erreur.');
    if (result.failed) {
      status.textContent = trFormat("%s : aucune table n'est écrite.", shownName(file.name));
      return;
    }
    table = { bytes: result.table, name: stem(file.name) + '.hp' };
    $('figures').textContent = result.figures;
    $('save-table').textContent = trFormat('Télécharger %s', shownName(table.name));
    $('save-table').disabled = false;
    performance.measure('convert', { start: started });
    // A table chosen since the text was is the one the user wants to see.
    if (tableRun === tablesBefore) {
      const written = new File([table.bytes], table.name, { type: 'application/octet-stream' });
      showChosen($('table-file'), written);
      if (!await openTable(written, true) || run !== textRun)
        return;
    }
    status.textContent = trFormat('%1$s : la table %2$s est prête.', shownName(file.name), shownName(table.name));
    performance.measure('convert and open', { start: started });
  }
  $('save-table').addEventListener('click', () => {
    if (table)
      download(table.bytes, table.name, 'application/octet-stream');
  });

  // A table: its lines, its structure, its fields and check's findings;
  // then look-ups. Everything of the table before is cleared first. Quiet,
  // the status is left to the caller. False when a later table took its place.
  let opened = null;
  let tableRun = 0;
  async function openTable(file, quiet) {
    const run = ++tableRun;
    const started = performance.now();
    opened = null;
    for (const id of ['save-text', 'find-by-name', 'find-by-value'])
      $(id).disabled = true;
    $('save-text').textContent = tr('Télécharger le texte');
    for (const id of ['table-error', 'found', 'findings', 'table-figures', 'lines', 'listing', 'fields', 'fields-error'])
      $(id).textContent = '';
    $('found-heading').hidden = true;
    korvaneViews.bucketChart($('chart'), []);
    korvaneViews.fieldTable($('fields'), '');
    if (!quiet)
      status.textContent = trFormat('Lecture de %s…', shownName(file.name));
    const result = await call('openTable', file, file.name);
    if (run !== tableRun)
      return false;
    opened = { name: file.name, text: result.text };
    // A file refused as a table is no sound table, whatever check finds.
    $('findings').textContent = result.findings
      ? (shownLines(result.findings) || (result.error ? '' : tr('Aucun défaut : la table est saine.'))) : '';
    $('listing').textContent = result.listingError || shown(result.listing);
    $('table-figures').textContent = result.figures || '';
    const counts = result.buckets ? result.buckets.trim().split(/\s+/).map(Number) : [];
    korvaneViews.bucketChart($('chart'), counts);
    $('fields-error').textContent = result.fieldsError || '';
    korvaneViews.fieldTable($('fields'), shown(result.fields));
    // A table not read leaves nothing to look in.
    $('find-by-name').disabled = $('find-by-value').disabled = Boolean(result.failed);
    if (result.error) {
      $('table-error').textContent = result.error;
      if (!quiet)
        status.textContent = trFormat('%s : non lu.', shownName(file.name));
      return true;
    }
    $('lines').textContent = shown(result.shownText);
    $('save-text').textContent = trFormat('Télécharger %s', shownName(stem(file.name) + '.txt'));
    $('save-text').disabled = false;
    if (!quiet)
      status.textContent = trFormat('%s est lu.', shownName(file.name));
    performance.measure('open', { start: started });
    return true;
  }
  $('save-text').addEventListener('click', () => {
    if (opened && opened.text)
      download(opened.text, stem(opened.name) + '.txt', 'text/plain');
  });
  // Each answer starts with its query, under a heading that says which
  // search it answers.
  $('find').addEventListener('submit', async (event) => {
    event.preventDefault();
    if (!opened)
      return;
    const run = tableRun;
    const byValue = event.submitter ? event.submitter.value === 'value' : false;
    const query = $(byValue ? 'find-value' : 'find-name').value;
    const result = await call(byValue ? 'findValue' : 'findName', null, query);
    if (run !== tableRun)
      return;  // of a table no longer shown
    $('found-heading').textContent = byValue ? tr('Trouvé par valeur') : tr('Trouvé par nom');
    $('found-heading').hidden = false;
    $('found').textContent = query + ': ' + (result.error || shown(result.found));
  });
  // Enter in a field looks up by that field.
  $('find-value').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      $('find-by-value').click();
    }
  });

  // A file chosen again, perhaps changed since, fires no change while the
  // input still holds it: the input lets go of it as its chooser opens, and
  // takes it back if the chooser is cancelled.
  for (const id of ['text-file', 'table-file']) {
    const input = $(id);
    let held = null;
    input.addEventListener('click', () => {
      held = input.files.length ? input.files[0] : null;
      input.value = '';
    });
    input.addEventListener('cancel', () => {
      if (held && !input.files.length)
        showChosen(input, held);
    });
  }

  $('text-file').addEventListener('change', (event) => {
    if (event.target.files.length) {
      $('dropped').textContent = '';
      convertText(event.target.files[0]);
    }
  });
  $('table-file').addEventListener('change', (event) => {
    if (event.target.files.length) {
      $('dropped').textContent = '';
      openTable(event.target.files[0]);
    }
  });

  // A dropped file goes the way its first bytes say, as in the window. The
  // page shows one text and one table, so of several files dropped at once
  // it takes the first and says which it left.
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const files = [...event.dataTransfer.files];
    const file = files[0];
    if (!file)
      return;
    $('dropped').textContent = files.length > 1
      ? trFormat('Pris %1$s ; laissé %2$s : déposez un fichier à la fois.', shownName(file.name),
        files.slice(1).map((f) => shownName(f.name)).join(', '))
      : '';
    // Its first bytes are plenty for the table code to tell.
    const isTable = await call('isTable', file.slice(0, 64)) === true;
    showChosen($(isTable ? 'table-file' : 'text-file'), file);
    if (isTable)
      openTable(file);
    else
      convertText(file);
  });

  // The marks and measures are for bench/web, which times the page.
  ready.then(() => {
    if (stopped)
      return;
    performance.mark('ready');
    status.textContent = tr('Prêt.');
    document.body.dataset.ready = 'yes';
  });
})();
