'use strict';
// The page in a real browser (Debian's Chromium, headless): the title and
// the menu, the cells in xterm.js's buffer, the colours in a screenshot's
// pixels, the keyboard's and the on-screen keys, a brand and back, the end
// and a new start, and no program left once the tab is closed.

const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const { launchBrowser } = require('./browser');
const { expectNoneLeft, sessionsOf, startServer, waitFor } = require('./harness');

const CYAN = [0, 170, 170];
const HIGHLIGHT = [170, 0, 0];
// Brand columns start at screen columns 10, 36 and 62; brand row r is on
// screen row r + 4 (rows and columns from 1).
const BRAND_COLUMNS = [10, 36, 62];

// Runs in the page: the screen's rows as text, and the highlighted brand (the
// cells on the highlight's red).
function readScreen() {
  const { term } = window.tavelin;
  const buffer = term.buffer.active;
  const rows = [];
  let highlighted = '';
  for (let y = 0; y < term.rows; ++y) {
    const line = buffer.getLine(y);
    rows.push(line.translateToString(true));
    for (let x = 0; x < term.cols; ++x) {
      const cell = line.getCell(x);
      if (cell.isBgRGB() && cell.getBgColor() === 0xaa0000) highlighted += cell.getChars();
    }
  }
  return { rows, highlighted, columns: term.cols, lines: term.rows };
}

// Runs in the page: where cell (column, row), from 1, lies on the page.
function cellBox([column, row]) {
  const screen = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
  const { term } = window.tavelin;
  const width = screen.width / term.cols;
  const height = screen.height / term.rows;
  return { x: screen.left + (column - 1) * width, y: screen.top + (row - 1) * height, width, height };
}

describe('the page in Chromium', () => {
  let server;
  let browser;
  let page;
  let decoder;
  const requests = [];

  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
    page = await browser.newPage();
    page.on('request', (request) => requests.push(request.url()));
    // A blank page of its own decodes screenshots: the catalogue page's
    // policy allows no images from data.
    decoder = await browser.newPage();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const screen = () => page.evaluate(readScreen);
  const highlightIs = (brand) =>
    waitFor(`${brand} highlighted`, async () => (await screen()).highlighted.startsWith(brand), 5000);

  // The colour of the screenshot's pixel a quarter down the middle of a cell.
  async function pixelOf(cell) {
    const box = await page.evaluate(cellBox, cell);
    const png = await page.screenshot();
    const x = Math.floor(box.x + box.width / 2);
    const y = Math.floor(box.y + box.height / 4);
    return decoder.evaluate(async ({ bytes, x, y }) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
    }, { bytes: [...png], x, y });
  }

  it('shows the title, then the menu in 80×25 cells', async () => {
    await page.goto(server.url);
    assert.equal(await page.title(), 'TAVELIN Otomobil Kataloğu');
    assert.match(await page.textContent('#help'), /Escape/);
    const menu = await waitFor('the brand menu', async () => {
      const now = await screen();
      return now.rows.join('\n').includes('VOLVO') && now;
    }, 30000);
    assert.equal(menu.columns, 80);
    assert.equal(menu.lines, 25);
    assert.equal(menu.rows[4].substr(BRAND_COLUMNS[0] - 1, 10), 'ALEKO.....');
    assert.equal(menu.rows[14].substr(BRAND_COLUMNS[2] - 1, 10), 'VOLVO.....');
    assert.match(menu.rows[0], /Saat:/);
    assert.equal(menu.highlighted, 'ALEKO.....');
    // Everything the page loaded came from this server.
    assert.ok(requests.length >= 5);
    for (const url of requests) assert.equal(new URL(url).host, new URL(server.url).host, url);
  });

  it('shows the PC\'s colours exactly', async () => {
    // Row 4 column 3: the menu's background, inside no text.
    assert.deepEqual(await pixelOf([3, 4]), CYAN);
    // A dot of ALEKO..... on the highlight.
    assert.deepEqual(await pixelOf([BRAND_COLUMNS[0] + 7, 5]), HIGHLIGHT);
  });

  it('moves the highlight with the arrow keys and with the on-screen keys', async () => {
    await page.keyboard.press('ArrowDown');
    await highlightIs('ALFA ROMEO');
    await page.click('#keys button[data-key="down"]');
    await highlightIs('AUDi');
    await page.click('#keys button[data-key="right"]');
    await highlightIs('LADA');
    await page.keyboard.press('ArrowLeft');
    await highlightIs('AUDi');
    await page.click('#keys button[data-key="up"]');
    await highlightIs('ALFA ROMEO');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await highlightIs('BMW');
  });

  it('opens BMW and goes back to the menu', async () => {
    await page.keyboard.press('Enter');
    await waitFor('BMW\'s models', async () => (await screen()).rows.join('\n').includes('3.16i Compakt'), 5000);
    assert.match((await screen()).rows.join('\n'), /BMW\.+ Marka Otomobillerin Modelleri/);
    await page.click('#keys button[data-key="escape"]');
    await waitFor('the brand menu again', async () => (await screen()).rows.join('\n').includes('VOLVO'), 5000);
  });

  it('follows the window\'s size: fewer cells and the notice when 80×25 do not fit', async () => {
    await page.setViewportSize({ width: 240, height: 160 });
    const small = await waitFor('the too-small notice', async () => {
      const now = await screen();
      return now.columns < 80 && now.rows.join('\n').includes(`${now.columns}×${now.lines}`) && now;
    }, 5000);
    assert.ok(small.lines < 25);
    await page.setViewportSize({ width: 1000, height: 600 });
    const again = await waitFor('the menu at 80×25', async () => {
      const now = await screen();
      return now.rows.join('\n').includes('VOLVO') && now;
    }, 5000);
    assert.deepEqual([again.columns, again.lines], [80, 25]);
  });

  it('ends with Escape, says so, and starts again with Enter', async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('#status', { state: 'visible', timeout: 15000 });
    assert.match(await page.textContent('#status'), /Katalog sona erdi\..*Enter/);
    assert.equal(await page.isVisible('#again'), true);
    // The screen shrinks to leave room for the line and the button.
    await waitFor('the cells inside their box', () => page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      const cells = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
      return cells.bottom <= box.bottom + 0.5 && cells.right <= box.right + 0.5;
    }), 2000);
    await page.keyboard.press('Enter');
    await waitFor('a new menu', async () => (await screen()).rows.join('\n').includes('VOLVO'), 30000);
    assert.equal(await page.isVisible('#status'), false);
  });

  it('leaves no program once the tab is closed', async () => {
    const sessions = sessionsOf(server.pid);
    assert.equal(sessions.size, 1);
    await page.close();
    await expectNoneLeft(sessions);
  });
});
