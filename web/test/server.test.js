'use strict';
// The web server against the real program: many sessions at once, its caps,
// visitors that misbehave, the ends of a session, and the server's own end.

const assert = require('node:assert/strict');
const http = require('node:http');
const { describe, it, after } = require('node:test');
const { Visitor, expectNoneLeft, newSession, processesIn, sessionsOf, startServer, waitFor } = require('./harness');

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

describe('a visitor that misbehaves', () => {
  let server;
  let bystander;
  after(async () => {
    await bystander?.close();
    await server?.stop();
  });

  const CASES = [
    { name: 'a foreign Origin', origin: 'http://evil.example', refusedWith: 'HTTP 403' },
    { name: 'no Origin', origin: null, refusedWith: 'HTTP 403' },
    { name: 'an oversized frame', act: (v) => v.keys('x'.repeat(5000)), code: 1009 },
    {
      name: 'a binary flood',
      act: (v) => {
        for (let i = 0; i < 2000; ++i) v.keys('\x1b[B');
      },
      code: 1008,
      end: 'flood',
    },
    { name: 'a 0×0 resize', act: (v) => v.send(JSON.stringify({ resize: [0, 0] })), code: 1008, end: 'protocol' },
    {
      name: 'a 100000×100000 resize',
      act: (v) => v.send(JSON.stringify({ resize: [100000, 100000] })),
      code: 1008,
      end: 'protocol',
    },
    { name: 'a text message that is not a size', act: (v) => v.send('ls -l'), code: 1008, end: 'protocol' },
  ];

  for (const c of CASES) {
    it(`closes only the session of ${c.name}`, async () => {
      if (!server) {
        server = await startServer(['--max-frame-bytes', '4096']);
        bystander = new Visitor(server);
        await bystander.menu();
      }
      const before = sessionsOf(server.pid);
      const visitor = new Visitor(server, { origin: 'origin' in c ? c.origin : server.origin });
      if (c.refusedWith) {
        await assert.rejects(visitor.opened, new RegExp(c.refusedWith));
      } else {
        await visitor.opened;
        const own = await newSession(server, before);
        c.act(visitor);
        assert.equal(await visitor.closed, c.code);
        if (c.end) assert.deepEqual(visitor.ends, [c.end]);
        await expectNoneLeft(own);
      }
      // The bystander's clock still ticks into its screen.
      const seen = bystander.bytes;
      await waitFor('the bystander\'s clock', () => bystander.bytes > seen, 3000);
      assert.equal(bystander.socket.readyState, bystander.socket.OPEN);
    });
  }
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

describe('the server\'s own end', () => {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    it(`leaves no program behind when killed with ${signal}`, async () => {
      const server = await startServer();
      const visitors = [new Visitor(server), new Visitor(server)];
      await Promise.all(visitors.map((visitor) => visitor.menu()));
      const sessions = sessionsOf(server.pid);
      assert.equal(sessions.size, 2);
      server.child.kill(signal);
      await server.exited;
      await expectNoneLeft(sessions);
      assert.deepEqual(processesIn(sessions), []);
    });
  }
});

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
