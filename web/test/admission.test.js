'use strict';
// Who gets a session from the web server, against the real program: 100
// sessions at once and the 101st refused, the caps per client address and
// on its rate of new sessions, the origins an administrator sets.

const assert = require('node:assert/strict');
const { describe, it, after } = require('node:test');
const { Visitor, expectNoneLeft, sessionsOf, startServer } = require('./harness');

describe('many visitors', () => {
  const SESSIONS = 100;
  let server;
  after(() => server?.stop());

  it('serves 100 sessions at once to the menu, refuses the 101st, and leaves nothing behind', async () => {
    server = await startServer(['--max-sessions', String(SESSIONS), '--max-per-address', String(SESSIONS),
      '--starts-per-minute', String(SESSIONS + 1)]);
    const visitors = Array.from({ length: SESSIONS }, () => new Visitor(server));
    await Promise.all(visitors.map((visitor) => visitor.opened));
    await Promise.all(visitors.map((visitor) => visitor.menu(60000)));

    const extra = new Visitor(server);
    assert.equal(await extra.closed, 1013);
    assert.deepEqual(extra.ends, ['full']);

    const sessions = sessionsOf(server.pid);
    assert.equal(sessions.size, SESSIONS);
    await Promise.all(visitors.map((visitor) => visitor.close()));
    await expectNoneLeft(sessions);
  });
});

describe('caps per client address', () => {
  let server;
  after(() => server?.stop());

  it('counts each address apart, behind a trusted proxy by X-Forwarded-For', async () => {
    server = await startServer(['--max-per-address', '2', '--trust-proxy']);
    const from = (address) => new Visitor(server, { headers: { 'X-Forwarded-For': `198.51.100.9, ${address}` } });
    const first = [from('203.0.113.1'), from('203.0.113.1')];
    await Promise.all(first.map((visitor) => visitor.opened));
    const third = from('203.0.113.1');
    assert.equal(await third.closed, 1013);
    assert.deepEqual(third.ends, ['address-full']);
    const other = from('203.0.113.2');
    await other.menu();
    await Promise.all([...first, other].map((visitor) => visitor.close()));
  });

  it('refuses an address that starts sessions faster than its rate', async () => {
    const quick = await startServer(['--starts-per-minute', '3']);
    try {
      for (let i = 0; i < 3; ++i) {
        const visitor = new Visitor(quick);
        await visitor.opened;
        await visitor.close();
      }
      const fourth = new Visitor(quick);
      assert.equal(await fourth.closed, 1013);
      assert.deepEqual(fourth.ends, ['too-fast']);
    } finally {
      await quick.stop();
    }
  });
});

describe('origins set by the administrator', () => {
  it('admits those origins only, not even the server\'s own address', async () => {
    const server = await startServer(['--origin', 'https://cars.example,http://other.example:8080']);
    try {
      const allowed = new Visitor(server, { origin: 'https://cars.example' });
      await allowed.opened;
      await assert.rejects(new Visitor(server).opened, /HTTP 403/);
      await assert.rejects(new Visitor(server, { origin: 'https://cars.example.evil' }).opened, /HTTP 403/);
      await allowed.close();
    } finally {
      await server.stop();
    }
  });
});
