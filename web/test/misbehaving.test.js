'use strict';
// Visitors that misbehave each lose their own session, and only it: a
// healthy session beside them keeps its clock ticking.

const assert = require('node:assert/strict');
const { describe, it, after } = require('node:test');
const { Visitor, expectNoneLeft, newSession, sessionsOf, startServer, waitFor } = require('./harness');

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
        assert.equal(await visitor.closed, c.code, `told ${JSON.stringify(visitor.ends)}`);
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
