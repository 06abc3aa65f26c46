'use strict';
// How a web session ends, against the real program: its size too small
// and back, the program's own end, the idle time, the tab gone; each time
// no process is left.

const assert = require('node:assert/strict');
const { describe, it, after } = require('node:test');
const { Visitor, expectNoneLeft, newSession, sessionsOf, startServer, waitFor } = require('./harness');

describe('the end of a session', () => {
  let server;
  after(() => server?.stop());

  it('follows the page\'s size into the terminal: the notice when it is too small', async () => {
    server ??= await startServer();
    const visitor = new Visitor(server);
    await visitor.menu();
    visitor.term.resize(40, 10);
    visitor.send(JSON.stringify({ resize: [40, 10] }));
    await waitFor('the too-small notice', () => /40\s*[x×]\s*10/.test(visitor.screen()), 5000);
    visitor.term.resize(80, 25);
    visitor.send(JSON.stringify({ resize: [80, 25] }));
    await visitor.menu(5000);
    await visitor.close();
  });

  it('ends with the program: Escape in the menu, after the closing screen', async () => {
    server ??= await startServer();
    const before = sessionsOf(server.pid);
    const visitor = new Visitor(server);
    const sessions = await newSession(server, before);
    await visitor.menu();
    visitor.keys('\x1b');
    assert.equal(await visitor.closed, 1000);
    assert.deepEqual(visitor.ends, ['ended']);
    await expectNoneLeft(sessions);
  });

  it('ends a session without keys for the idle time', async () => {
    const idle = await startServer(['--idle-seconds', '2']);
    try {
      const visitor = new Visitor(idle);
      const sessions = await newSession(idle, new Set());
      const start = Date.now();
      assert.equal(await visitor.closed, 1000);
      assert.deepEqual(visitor.ends, ['idle']);
      assert.ok(Date.now() - start < 4000, 'closed near its idle time');
      await expectNoneLeft(sessions);
    } finally {
      await idle.stop();
    }
  });

  it('ends when the tab goes: the websocket dropped without a close', async () => {
    server ??= await startServer();
    const before = sessionsOf(server.pid);
    const visitor = new Visitor(server);
    const sessions = await newSession(server, before);
    await visitor.menu();
    visitor.socket.terminate();
    await expectNoneLeft(sessions);
  });
});
