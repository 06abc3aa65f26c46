'use strict';
// The files the web server serves: the page and its scripts, from itself,
// and nothing else.

const assert = require('node:assert/strict');
const http = require('node:http');
const { describe, it, after } = require('node:test');
const { startServer } = require('./harness');

function get(url, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { method }, (response) => {
      let body = '';
      response.on('data', (data) => {
        body += data;
      });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}


describe('the files it serves', () => {
  let server;
  after(() => server?.stop());

  it('serves the page and its scripts from itself, and nothing else', async () => {
    server = await startServer();
    const page = await get(server.url);
    assert.equal(page.status, 200);
    assert.match(page.headers['content-security-policy'], /default-src 'none'/);
    for (const file of page.body.matchAll(/(?:src|href)="([^"]+)"/g)) {
      assert.match(file[1], /^\/[a-z-]+\.[a-z]+$/, 'every file from this server');
      assert.equal((await get(server.url + file[1].slice(1))).status, 200, file[1]);
    }
    const CASES = [
      ['GET', 'package.json', 404],
      ['GET', '..%2fpackage.json', 404],
      ['GET', 'node_modules/ws/package.json', 404],
      ['GET', 'session', 404],
      ['POST', '', 405],
    ];
    for (const [method, file, status] of CASES) {
      assert.equal((await get(server.url + file, method)).status, status, `${method} /${file}`);
    }
  });
});
