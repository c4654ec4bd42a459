// Tool button: builds the button's one-cell table where its creation call
// stands and switches its looks (normal, hot, down) under the pointer.
// Served at /js/atbtn.js.

function atb_isGradientBrowser(browser) {
  return browser === 'brGecko' || browser === 'brChrome' || browser === 'brSafari';
}

// The table that holds a button cell.
function atb_table(el) {
  var t = el;
  while (t && t.tagName !== 'TABLE') t = t.parentNode;
  return t;
}

// Gives the cell one look: bg is the look's gradient text for the browser,
// color1 and color2 its two colours (color2 empty: a plain colour).
function atb_action(el, browser, bg, color1, color2, setgrad, border) {
  el.style.background = '';
  el.style.filter = '';
  el.style.backgroundImage = '';
  if (color2 !== '') {
    if (browser === 'brIE') el.style.filter = bg;
    else if (atb_isGradientBrowser(browser)) el.style.backgroundImage = bg;
    else el.style.background = color1;
  } else {
    el.style.background = color1;
  }
  var t = atb_table(el);
  if (t) t.style.borderColor = border;
}

function atb_Create(browser, bg, hotbg, downbg, text, image, fs, background, backgroundto, backgd, hot, hotto, hotgd,
                    hotborder, down, downto, downgd, downborder, align, width, height, clk, ce, enabled, border) {
  var table = document.createElement('table');
  table.cellSpacing = 0;
  table.cellPadding = 0;
  table.style.cssText = fs + ';border:1px solid ' + border;
  var cell = table.insertRow(-1).insertCell(-1);

  var look;
  if (backgroundto !== '') {
    if (browser === 'brIE') look = 'FILTER:' + bg;
    else if (atb_isGradientBrowser(browser)) look = 'background-image:' + bg;
    else look = 'background:' + bg;
  } else {
    look = 'background:' + background;
  }
  cell.style.cssText = look + ';cursor:pointer;vertical-align:middle;text-align:' + align + ';width:' + width +
    'px;height:' + height + 'px;';

  var click = function () { return undefined; };
  if (ce !== '' && clk !== '') {
    click = function () {
      var f = window[ce + 'cef'];
      return typeof f === 'function' ? f(clk) : undefined;
    };
  }
  if (enabled === -1) {
    cell.onmouseover = function () { atb_action(this, browser, hotbg, hot, hotto, hotgd, hotborder); };
    cell.onmouseout = function () { atb_action(this, browser, bg, background, backgroundto, backgd, border); };
    cell.onmousedown = function () { atb_action(this, browser, downbg, down, downto, downgd, downborder); };
    cell.onmouseup = function () {
      atb_action(this, browser, hotbg, hot, hotto, hotgd, hotborder);
      return click();
    };
  } else {
    cell.onmouseup = function () { return click(); };
  }

  var box = document.createElement('div');
  box.style.cssText = 'padding:4px;position:relative;top:0;left:0;';
  if (image !== '') {
    var img = document.createElement('img');
    img.id = ce + 'glyph';
    img.src = image;
    img.alt = '';
    img.style.verticalAlign = 'middle';
    img.style.border = '0';
    box.appendChild(img);
  }
  box.appendChild(document.createTextNode('\u00a0'));
  var span = document.createElement('span');
  span.id = ce + 'value';
  span.innerHTML = text;
  box.appendChild(span);
  box.appendChild(document.createTextNode('\u00a0'));
  cell.appendChild(box);

  // The table takes the place of the script that creates it.
  var here = document.currentScript;
  if (here && here.parentNode) here.parentNode.insertBefore(table, here);
  else document.body.appendChild(table);
  return table;
}
