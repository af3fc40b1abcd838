// The page's two drawn views, from what the table code gives: the fields as
// a table, and the entries per bucket as a bar chart. Neither knows the
// format: the rows and the counts come from the core.
'use strict';
const korvaneViews = (function () {
  const { tr, trFormat } = korvaneWords;
  const svgNS = 'http://www.w3.org/2000/svg';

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
    for (const title of [tr('Quartet'), tr('Chiffres stockés'), tr('Champ'), tr('Sens')]) {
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
      trFormat('Champs %1$s à %2$s sur %3$s', first + 1, end, lines.length);
    document.getElementById('fields-previous').disabled = first === 0;
    document.getElementById('fields-next').disabled = end === lines.length;
  }
  document.getElementById('fields-previous').addEventListener('click', () =>
    showFields(Math.max(0, fields.first - pageRows)));
  document.getElementById('fields-next').addEventListener('click', () => {
    if (fields.first + pageRows < fields.lines.length)
      showFields(fields.first + pageRows);
  });

  function svg(name, attributes, text) {
    const element = document.createElementNS(svgNS, name);
    for (const [key, value] of Object.entries(attributes || {}))
      element.setAttribute(key, value);
    if (text !== undefined)
      element.textContent = text;
    return element;
  }

  // A step of 1, 2 or 5 times a power of ten, for about four ticks.
  function tickStep(top) {
    const rough = Math.max(top / 4, 1);
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= rough);
  }

  // The entries per bucket as bars over the bucket numbers, with both axes
  // labelled; the counts stay as text in a table for a screen reader.
  function bucketChart(figure, counts) {
    figure.hidden = !counts.length;
    const chart = figure.querySelector('svg');
    chart.textContent = '';
    const list = figure.querySelector('tbody');
    list.textContent = '';
    if (!counts.length)
      return;
    const width = 280, height = 165, left = 44, right = 8, top = 8, bottom = 42;
    const plotWidth = width - left - right, plotHeight = height - top - bottom;
    const most = Math.max(...counts);
    const step = tickStep(most);
    const ceiling = Math.max(step, Math.ceil(most / step) * step);
    const base = top + plotHeight;
    const slot = plotWidth / counts.length;
    chart.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    const total = counts.reduce((a, b) => a + b, 0);
    chart.appendChild(svg('title', { id: 'chart-title' }, tr('Entrées par seau')));
    chart.appendChild(svg('desc', { id: 'chart-desc' },
      trFormat('%1$s seaux tenant %2$s entrées, de %3$s à %4$s par seau ; le tableau qui suit donne chaque compte.',
        counts.length, total, Math.min(...counts), most)));
    for (let value = 0; value <= ceiling; value += step) {
      const y = base - value / ceiling * plotHeight;
      chart.appendChild(svg('line', { class: 'grid', x1: left, x2: width - right, y1: y, y2: y }));
      chart.appendChild(svg('text', { class: 'tick', x: left - 4, y: y + 4, 'text-anchor': 'end' }, String(value)));
    }
    counts.forEach((count, bucket) => {
      const barHeight = count / ceiling * plotHeight;
      const bar = svg('rect', {
        class: 'bar', x: left + bucket * slot + slot * 0.15, width: slot * 0.7, y: base - barHeight, height: barHeight,
      });
      bar.appendChild(svg('title', {}, trFormat('Seau %1$s : %2$s', bucket, count)));
      chart.appendChild(bar);
      const row = list.insertRow();
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = String(bucket);
      row.appendChild(name);
      row.insertCell().textContent = String(count);
    });
    const last = counts.length - 1;
    for (let bucket = 0; bucket <= last; bucket += 16) {
      const x = left + (bucket + 0.5) * slot;
      chart.appendChild(svg('line', { class: 'axis', x1: x, x2: x, y1: base, y2: base + 3 }));
      chart.appendChild(svg('text', { class: 'tick', x: x, y: base + 15, 'text-anchor': 'middle' }, String(bucket)));
    }
    if (last % 16) {
      const x = left + (last + 0.5) * slot;
      chart.appendChild(svg('line', { class: 'axis', x1: x, x2: x, y1: base, y2: base + 3 }));
      chart.appendChild(svg('text', { class: 'tick', x: x, y: base + 15, 'text-anchor': 'middle' }, String(last)));
    }
    chart.appendChild(svg('line', { class: 'axis', x1: left, x2: width - right, y1: base, y2: base }));
    chart.appendChild(svg('line', { class: 'axis', x1: left, x2: left, y1: top, y2: base }));
    chart.appendChild(svg('text', { class: 'axis-label', x: left + plotWidth / 2, y: height - 4, 'text-anchor': 'middle' },
      tr('Seau')));
    chart.appendChild(svg('text', {
      class: 'axis-label', x: 0, y: 0, 'text-anchor': 'middle',
      transform: 'translate(12 ' + (top + plotHeight / 2) + ') rotate(-90)',
    }, tr('Entrées')));
  }

  return { fieldTable: fieldTable, bucketChart: bucketChart };
})();
