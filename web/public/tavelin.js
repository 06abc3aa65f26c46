'use strict';
// The page: one xterm.js terminal, 80×25 cells as large as the window lets
// them be, joined by a websocket to a catalogue session on the server.
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const MIN_FONT = 6;
  const MAX_FONT = 64;

  // The 16 PC text colours, so that even the 16-colour codes show the PC's.
  const PC_COLOURS = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const ENDINGS = {
    ended: 'Katalog sona erdi.',
    idle: 'Uzun süre tuşa basılmadığı için katalog kapatıldı.',
    flood: 'Bir insanın basabileceğinden çok daha fazla tuş geldiği için katalog kapatıldı.',
    protocol: 'Sunucu bu sayfadan gelen bir iletiyi anlamadı; katalog kapatıldı.',
    shutdown: 'Sunucu kapanıyor; katalog kapatıldı.',
    full: 'Şu anda bütün yerler dolu; biraz sonra yeniden deneyin.',
    'address-full': 'Bu adresten açılabilecek katalogların hepsi açık; birini kapatıp yeniden deneyin.',
    'too-fast': 'Bu adresten son bir dakikada çok sayıda katalog açıldı; biraz bekleyip yeniden deneyin.',
    error: 'Katalog başlatılamadı; biraz sonra yeniden deneyin.',
    lost: 'Sunucuyla bağlantı koptu.',
  };
  const AGAIN = ' Yeniden başlatmak için Enter’a basın ya da düğmeye dokunun.';

  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    cursorBlink: false,
    customGlyphs: true,
    theme: PC_COLOURS,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(screen);

  let socket = null;
  let ended = false;
  const encoder = new TextEncoder();

  function send(data) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(data);
  }

  function sendSize() {
    send(JSON.stringify({ resize: [term.cols, term.rows] }));
  }

  // The largest font at which 80×25 cells fit the screen's box; at the
  // smallest font, as many cells as fit (the program then says it needs
  // more room).
  function layout() {
    const fits = (size) => {
      term.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      return proposed && proposed.cols >= COLUMNS && proposed.rows >= ROWS;
    };
    let low = MIN_FONT;
    let high = MAX_FONT;
    if (!fits(low)) {
      const proposed = fit.proposeDimensions() || { cols: COLUMNS, rows: ROWS };
      resize(Math.max(1, Math.min(COLUMNS, proposed.cols)), Math.max(1, Math.min(ROWS, proposed.rows)));
      return;
    }
    while (low < high) {
      const middle = Math.ceil((low + high) / 2);
      if (fits(middle)) low = middle;
      else high = middle - 1;
    }
    term.options.fontSize = low;
    resize(COLUMNS, ROWS);
  }

  function resize(columns, rows) {
    if (columns !== term.cols || rows !== term.rows) term.resize(columns, rows);
    sendSize();
  }

  // The screen's box changes with the window and with the lines shown
  // around it (the end's line and button).
  let layoutPending = false;
  new ResizeObserver(() => {
    if (layoutPending) return;
    layoutPending = true;
    requestAnimationFrame(() => {
      layoutPending = false;
      layout();
    });
  }).observe(screen);

  function showEnd(why) {
    if (ended) return;
    ended = true;
    status.textContent = (ENDINGS[why] || ENDINGS.lost) + AGAIN;
    status.hidden = false;
    again.hidden = false;
  }

  function connect() {
    ended = false;
    status.hidden = true;
    again.hidden = true;
    term.reset();
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    socket = new WebSocket(`${scheme}//${location.host}/session`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => sendSize();
    socket.onmessage = (event) => {
      if (typeof event.data === 'string') {
        let message = {};
        try {
          message = JSON.parse(event.data);
        } catch {
          // Not from this server: the end below says the connection broke.
        }
        showEnd(message.end);
      } else {
        term.write(new Uint8Array(event.data));
      }
    };
    socket.onclose = () => showEnd('lost');
    term.focus();
  }

  term.onData((data) => {
    if (!ended) send(encoder.encode(data));
  });

  // What xterm.js itself sends for each on-screen key, in the cursor-key
  // mode the program has set.
  function keySequence(name) {
    const arrows = { up: 'A', down: 'B', right: 'C', left: 'D' };
    if (name in arrows) {
      return (term.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b[') + arrows[name];
    }
    return { enter: '\r', escape: '\x1b', space: ' ' }[name];
  }

  for (const button of document.querySelectorAll('#keys button')) {
    // Keep the focus where it is: on a touch screen a focused terminal
    // would bring up the on-screen keyboard.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (!ended) term.input(keySequence(button.dataset.key), true);
      else if (button.dataset.key === 'enter') connect();
    });
  }
  again.addEventListener('click', connect);
  // Caught before xterm.js, which keeps the keys it handles to itself.
  document.addEventListener('keydown', (event) => {
    if (ended && event.key === 'Enter') {
      event.preventDefault();
      event.stopPropagation();
      connect();
    }
  }, true);

  layout();
  connect();
  // For tests and the curious: the terminal whose buffer the page shows.
  window.tavelin = { term };
})();
