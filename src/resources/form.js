// The account manager page. Rows come in as data and are built with DOM calls only; commands go
// back to the program through the "accountPage" message handler as JSON text.
(function () {
  'use strict';
  if (window.top !== window) return;

  function post(command) {
    window.webkit.messageHandlers.accountPage.postMessage(JSON.stringify(command));
  }

  function box(type, value, name) {
    const input = document.createElement('input');
    input.type = type;
    input.value = value;
    input.name = name;
    given.set(input, value);
    return input;
  }

  function link(text, name, action) {
    const a = document.createElement('a');
    a.href = '#';
    a.textContent = text;
    a.dataset.action = name;
    a.addEventListener('click', function (event) {
      event.preventDefault();
      action(a.closest('td'));
    });
    return a;
  }

  function detailRowOf(cell) { return cell.parentElement; }

  function delItem(cell) {
    if (!window.confirm('是否确认删除此帐号？')) return;
    const id = Number(cell.dataset.id);
    const detail = detailRowOf(cell);
    const header = detail.previousElementSibling;
    detail.remove();
    if (header) header.remove();
    post({cmd: 'delete', id: id});
  }

  function cancelItem(cell) { detailRowOf(cell).classList.remove('open'); }

  // A text box drops line breaks: a box left as shown gives back the value it was given.
  const given = new WeakMap();
  function boxValue(input) {
    const original = given.get(input);
    return original !== undefined && input.value === original.replace(/[\r\n]/g, '') ? original : input.value;
  }

  function saveItem(cell) {
    detailRowOf(cell).classList.remove('open');
    const inputs = cell.querySelectorAll('input');
    post({cmd: 'save', id: Number(cell.dataset.id), caption: boxValue(inputs[0]), user: boxValue(inputs[1]),
          password: boxValue(inputs[2])});
  }

  function addRow(table, row) {
    const header = document.createElement('tr');
    const headerCell = document.createElement('td');
    const title = document.createElement('div');
    title.className = 'item title';
    title.textContent = row.caption + '[' + row.user + ']';
    title.addEventListener('mouseout', function () { title.className = 'item title'; });
    title.addEventListener('mouseover', function () { title.className = 'hoveritem title'; });
    title.addEventListener('click', function () { detail.classList.toggle('open'); });
    headerCell.appendChild(title);
    header.appendChild(headerCell);

    const detail = document.createElement('tr');
    detail.className = 'detail';
    const cell = document.createElement('td');
    cell.className = 'item';
    cell.dataset.id = String(row.id);
    // One line each: three labelled boxes, then the links.
    function line(children) {
      const div = document.createElement('div');
      div.className = 'line';
      for (const child of children) div.appendChild(child);
      cell.appendChild(div);
    }
    function text(value, className) {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = value;
      return span;
    }
    line([text('标题：', 'label'), box('text', row.caption, 'caption')]);
    line([text('帐号：', 'label'), box('text', row.user, 'user')]);
    line([text('密码：', 'label'), box('password', row.password, 'password')]);
    // Where the account may be filled in: shown only, it is recorded when the account is saved.
    line([text('网站：', 'label'), text(row.site || '（未记录）', 'site')]);
    line([link('删除', 'delete', delItem), text('|', 'gap'), link('保存', 'save', saveItem), text('|', 'gap'),
          link('取消', 'cancel', cancelItem)]);
    detail.appendChild(cell);
    table.appendChild(header);
    table.appendChild(detail);
  }

  // Called by the program with a JSON array of {id, caption, user, password, site}.
  // With `replace`, the rows on the page go first.
  window.xyfAddRows = function (rowsJson, replace) {
    const table = document.getElementById('table');
    if (!table) return 0;
    if (replace) table.replaceChildren();
    const rows = JSON.parse(rowsJson);
    for (const row of rows) addRow(table, row);
    return rows.length;
  };
})();
