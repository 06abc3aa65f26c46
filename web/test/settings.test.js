'use strict';
// The settings a server is started with, and the sizes a browser may ask
// for: what is refused must be refused before it reaches a pty.

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { parseSettings } = require('../lib/settings');
const { parseResize } = require('../lib/session');

const PROGRAM = process.execPath; // any absolute path to an executable file

describe('settings', () => {
  it('listens on 127.0.0.1 unless told otherwise, flags over the environment', () => {
    const plain = parseSettings(['--program', PROGRAM], {});
    assert.equal(plain.address, '127.0.0.1');
    assert.deepEqual(plain.origins, []);
    const set = parseSettings(['--program', PROGRAM, '--port=9000', '--trust-proxy'],
      { TAVELIN_WEB_PORT: '8000', TAVELIN_WEB_ADDRESS: '::1', TAVELIN_WEB_ORIGINS: 'https://a.example, http://b.example:8080' });
    assert.equal(set.port, 9000);
    assert.equal(set.address, '::1');
    assert.equal(set.trustProxy, true);
    assert.deepEqual(set.origins, ['https://a.example', 'http://b.example:8080']);
  });

  const REFUSED = [
    [['--program', 'tavelin'], /not an absolute path/],
    [['--program', '/nonexistent/tavelin'], /no executable file/],
    [['--program', PROGRAM, '--port', '65536'], /outside/],
    [['--program', PROGRAM, '--port', '-1'], /not a number/],
    [['--program', PROGRAM, '--address', 'localhost'], /not an IP address/],
    [['--program', PROGRAM, '--locale', 'tr_TR.ISO-8859-9'], /not a UTF-8 locale/],
    [['--program', PROGRAM, '--locale', 'C.UTF-8;sh'], /not a UTF-8 locale/],
    [['--program', PROGRAM, '--language', 'tr;rm'], /not a language list/],
    [['--program', PROGRAM, '--origin', 'https://a.example/page'], /not an origin/],
    [['--program', PROGRAM, '--origin', 'javascript:alert(1)'], /not an origin/],
    [['--program', PROGRAM, '--max-sessions', '0'], /outside/],
    [['--program', PROGRAM, '--shell'], /unknown option/],
    [['--program'], /needs a value/],
  ];
  for (const [argv, message] of REFUSED) {
    it(`refuses ${argv.slice(-2).join(' ')}`, () => {
      assert.throws(() => parseSettings(argv, {}), message);
    });
  }
});

describe('resize requests', () => {
  const CASES = [
    ['{"resize":[80,25]}', { columns: 80, rows: 25 }],
    ['{"resize":[1,1]}', { columns: 1, rows: 1 }],
    ['{"resize":[1000,1000]}', { columns: 1000, rows: 1000 }],
    ['{"resize":[0,0]}', null],
    ['{"resize":[1001,25]}', null],
    ['{"resize":[100000,100000]}', null],
    ['{"resize":[80.5,25]}', null],
    ['{"resize":["80","25"]}', null],
    ['{"resize":[80]}', null],
    ['{"resize":[80,25,1]}', null],
    ['{"input":"ls"}', null],
    ['null', null],
    ['not json', null],
  ];
  for (const [text, size] of CASES) {
    it(`${text} gives ${JSON.stringify(size)}`, () => {
      assert.deepEqual(parseResize(text), size);
    });
  }
});
