// The page's drawn views, from what the table code gives: the fields as a
// table. It knows nothing of the format: the rows come from the core.
'use strict';
const korvaneViews = (function () {
  // Field lines (OFFSET, DIGITS, FIELD and MEANING between TABs, a name's
  // own TABs escaped) as the rows of a table under its header, a page of
  // rows at a time: the browser lays out a table of the largest one's 18000
  // fields in over a second, one of 500 rows in about 40 ms.
  const pageRows = 500;
  const columns = ['nibble', 'digits', 'field', 'meaning'];
  const fields = { lines: [], first: 0 };
  function fieldTable(container, text) {
    const lines = text ? text.split('\n') : [];
    if (lines.length && lines[lines.length - 1] === '')
      lines.pop();
    fields.lines = lines;
    fields.container = container;
    showFields(0);
  }
  function showFields(first) {
    const { lines, container } = fields;
    fields.first = first;
    container.textContent = '';
    const pages = document.getElementById('fields-pages');
    pages.hidden = lines.length <= pageRows;
    if (!lines.length)
      return;
    const table = document.createElement('table');
    const widths = document.createElement('colgroup');
    for (const name of columns) {
      const col = document.createElement('col');
      col.className = name;
      widths.appendChild(col);
    }
    table.appendChild(widths);
    const header = table.createTHead().insertRow();
    for (const title of ['Nibble', 'Digits as stored', 'Field', 'Meaning']) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = title;
      header.appendChild(cell);
    }
    const body = document.createElement('tbody');
    const end = Math.min(first + pageRows, lines.length);
    for (let at = first; at < end; ++at) {
      const row = document.createElement('tr');
      const cells = lines[at].split('\t');
      for (let k = 0; k < columns.length; ++k) {
        const cell = document.createElement('td');
        cell.textContent = cells[k] || '';
        row.appendChild(cell);
      }
      body.appendChild(row);
    }
    table.appendChild(body);
    container.appendChild(table);
    document.getElementById('fields-shown').textContent =
      'Fields ' + (first + 1) + ' to ' + end + ' of ' + lines.length;
    document.getElementById('fields-previous').disabled = first === 0;
    document.getElementById('fields-next').disabled = end === lines.length;
  }
  document.getElementById('fields-previous').addEventListener('click', () =>
    showFields(Math.max(0, fields.first - pageRows)));
  document.getElementById('fields-next').addEventListener('click', () => {
    if (fields.first + pageRows < fields.lines.length)
      showFields(fields.first + pageRows);
  });

  return { fieldTable: fieldTable };
})();
