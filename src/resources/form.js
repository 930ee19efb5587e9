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

  function field(cell, name) { return boxValue(cell.querySelector('input[name="' + name + '"]')); }

  function saveItem(cell) {
    detailRowOf(cell).classList.remove('open');
    post({cmd: 'save', id: Number(cell.dataset.id), caption: field(cell, 'caption'), user: field(cell, 'user'),
          password: field(cell, 'password'), keep: cell.querySelector('input[name="keep"]').checked ? 1 : 0,
          proxy: field(cell, 'proxy'), proxyUser: field(cell, 'proxyUser'),
          proxyPassword: field(cell, 'proxyPassword'), agent: field(cell, 'agent')});
  }

  function clearLogin(cell) { post({cmd: 'clearlogin', id: Number(cell.dataset.id)}); }

  function checkBox(checked, name, caption) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.name = name;
    input.checked = checked;
    input.className = 'check';
    label.appendChild(input);
    label.appendChild(document.createTextNode(caption));
    return label;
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
    // Below the links, which keep their place: kept website data, the proxy and the user agent.
    line([checkBox(row.keep === 1, 'keep', '保持登录'), text('|', 'gap'),
          link('清除登录数据', 'clearlogin', clearLogin)]);
    line([text('代理：', 'label'), box('text', row.proxy || '', 'proxy')]);
    line([text('代理帐号：', 'label'), box('text', row.proxyUser || '', 'proxyUser')]);
    line([text('代理密码：', 'label'), box('password', row.proxyPassword || '', 'proxyPassword')]);
    line([text('用户代理：', 'label'), box('text', row.agent || '', 'agent')]);
    detail.appendChild(cell);
    table.appendChild(header);
    table.appendChild(detail);
  }

  // Called by the program with a JSON array of {id, caption, user, password, site, keep, proxy,
  // proxyUser, proxyPassword, agent}.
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
