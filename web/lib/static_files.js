'use strict';
// The page's files: a fixed table from address to file, read once at start.
// No part of a request's path is ever joined to a directory, so nothing but
// these files can be served.

const fs = require('node:fs');
const path = require('node:path');

const here = path.join(__dirname, '..');
const modules = path.join(here, 'node_modules');

const FILES = {
  '/': ['public/index.html', 'text/html; charset=utf-8'],
  '/tavelin.css': ['public/tavelin.css', 'text/css; charset=utf-8'],
  '/tavelin.js': ['public/tavelin.js', 'text/javascript; charset=utf-8'],
  '/favicon.svg': ['public/favicon.svg', 'image/svg+xml'],
  '/xterm.js': [path.join(modules, '@xterm/xterm/lib/xterm.js'), 'text/javascript; charset=utf-8'],
  '/xterm.css': [path.join(modules, '@xterm/xterm/css/xterm.css'), 'text/css; charset=utf-8'],
  '/addon-fit.js': [path.join(modules, '@xterm/addon-fit/lib/addon-fit.js'), 'text/javascript; charset=utf-8'],
};

// Every response says: this page's own files only, never framed, no referrer.
// xterm.js sets the cells' colours and sizes as inline styles, so styles
// (never scripts) may be inline.
const COMMON_HEADERS = {
  'Content-Security-Policy':
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; connect-src 'self'; " +
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Cache-Control': 'no-cache',
};

function loadFiles() {
  const table = new Map();
  for (const [address, [file, type]] of Object.entries(FILES)) {
    const body = fs.readFileSync(path.isAbsolute(file) ? file : path.join(here, file));
    table.set(address, { body, type });
  }
  return table;
}

function reply(response, status, headers, body) {
  response.writeHead(status, { ...COMMON_HEADERS, ...headers, 'Content-Length': body.length });
  response.end(response.req.method === 'HEAD' ? undefined : body);
}

// An HTTP request handler over the loaded files.
function staticHandler(table) {
  return (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      reply(response, 405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' }, Buffer.from('method not allowed\n'));
      return;
    }
    const address = request.url.split('?', 1)[0];
    const file = table.get(address);
    if (!file) {
      reply(response, 404, { 'Content-Type': 'text/plain' }, Buffer.from('not found\n'));
      return;
    }
    reply(response, 200, { 'Content-Type': file.type }, file.body);
  };
}

module.exports = { loadFiles, staticHandler };
