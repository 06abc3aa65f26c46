'use strict';
// The web server's own end, by SIGTERM or SIGKILL, leaves no program behind.

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { Visitor, expectNoneLeft, processesIn, sessionsOf, startServer } = require('./harness');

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
