'use strict';
// Per session served on the web page, idle in the menu for 10 s: the
// processor time (on-CPU, /proc/PID/schedstat) and memory (PSS,
// /proc/PID/smaps_rollup) of the program and of the server's share.
//   node bench-idle.js PROGRAM [SESSIONS]
// The sessions are websocket clients in this process, reading the output;
// the server is a process of its own on 127.0.0.1.

const fs = require('node:fs');
const { Visitor, sessionsOf, processesIn, startServer } = require('./test/harness');

const IDLE_MS = 10000;

function onCpuNs(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ')[0]);
  } catch {
    return 0;
  }
}

function pssKb(pid) {
  try {
    return Number(/^Pss:\s+([0-9]+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
  } catch {
    return 0;
  }
}

const sum = (pids, measure) => pids.reduce((total, pid) => total + measure(pid), 0);

async function main() {
  const [program, count = '100'] = process.argv.slice(2);
  if (!program) {
    console.error('usage: node bench-idle.js PROGRAM [SESSIONS]');
    process.exit(2);
  }
  process.env.TAVELIN_WEB_TEST_PROGRAM = program;
  const sessions = Number(count);
  const server = await startServer(['--max-sessions', count, '--max-per-address', count, '--starts-per-minute', count]);
  try {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const serverPssBefore = pssKb(server.pid);
    const visitors = Array.from({ length: sessions }, () => new Visitor(server));
    await Promise.all(visitors.map((visitor) => visitor.menu(60000)));
    const programs = () => processesIn(sessionsOf(server.pid)).map((p) => p.pid);

    const startPrograms = sum(programs(), onCpuNs);
    const startServerCpu = onCpuNs(server.pid);
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const programCpu = sum(programs(), onCpuNs) - startPrograms;
    const serverCpu = onCpuNs(server.pid) - startServerCpu;
    const programPss = sum(programs(), pssKb);
    const serverPss = pssKb(server.pid) - serverPssBefore;

    const percent = (ns) => ((ns / sessions / (IDLE_MS * 1e6)) * 100).toFixed(4);
    console.log(`${sessions} sessions idle in the menu for ${IDLE_MS / 1000} s; per session:`);
    console.log('| process | processor, % of a core | PSS, kB |');
    console.log('|---|---:|---:|');
    console.log(`| tavelin | ${percent(programCpu)} | ${Math.round(programPss / sessions)} |`);
    console.log(`| web server, its share | ${percent(serverCpu)} | ${Math.round(serverPss / sessions)} |`);
    console.log(`(the server's own PSS before any session: ${serverPssBefore} kB)`);
    await Promise.all(visitors.map((visitor) => visitor.close()));
  } finally {
    await server.stop();
  }
}

main().catch((error) => {
  console.error(`bench-idle: ${error.message}`);
  process.exit(1);
});
