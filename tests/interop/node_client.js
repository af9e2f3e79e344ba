// The official socket.io client against tt-server. Exits 0 when every check
// passes, 1 with "FAIL: ..." otherwise.
//   handshake over WebSocket (TLS verified against --ca when given)
//   an encrypted "req" with an unknown code is answered by "res" "ERROR"
//   "ping" is answered by "pong"
//   a "req" that does not decrypt and a "chat" change nothing: "ping" still answered
//   the transport heartbeat runs for --heartbeats rounds without a disconnect
//
//   node node_client.js --url https://localhost:PORT --key K --iv I [--ca dev-ca.pem] [--heartbeats 3]
"use strict";
const fs = require("fs");
const { io } = require("socket.io-client");
const { seal, open, parseArgs } = require("./envelope");

const args = parseArgs(process.argv.slice(2));
const key = args.key, iv = args.iv;
const wantedBeats = Number(args.heartbeats || 3);

function fail(why) {
  process.stdout.write("FAIL: " + why + "\n");
  process.exit(1);
}
const deadline = setTimeout(() => fail("timed out"), Number(args.timeout || 20000));

const options = { transports: ["websocket"], reconnection: false, timeout: 5000 };
if (args.ca) {
  options.ca = fs.readFileSync(args.ca);
  options.rejectUnauthorized = true;
}
const socket = io(args.url, options);

// Resolves with the next event of that name.
function next(name) {
  return new Promise((resolve) => socket.once(name, resolve));
}

// Every session is told "config" when it joins; the answers come after it.
const answers = [];
const waiting = [];
socket.on("res", (argument) => {
  const envelope = open(argument, key, iv);
  if (envelope && envelope.en === "config") return;
  if (waiting.length) waiting.shift()(envelope);
  else answers.push(envelope);
});
function nextAnswer() {
  if (answers.length) return Promise.resolve(answers.shift());
  return new Promise((resolve) => waiting.push(resolve));
}

let beats = 0;
socket.on("connect_error", (e) => fail("connect error: " + e.message));
socket.on("disconnect", (reason) => {
  if (!finished) fail("disconnected: " + reason);
});
let finished = false;

socket.on("connect", async () => {
  try {
    if (!socket.id) fail("no socket id");
    const engine = socket.io.engine;
    if (engine.transport.name !== "websocket") fail("transport " + engine.transport.name);
    engine.on("ping", () => beats++);

    const text = "Zo\u00eb \u5353\u7403 \u{1F3D3}";
    socket.emit("req", seal({ en: "NOPE", data: { text } }, key, iv));
    const res = await nextAnswer();
    if (!res) fail("res does not decrypt");
    if (res.en !== "ERROR") fail("expected ERROR, got " + JSON.stringify(res));
    if (!res.data || res.data.code !== "NOPE") fail("ERROR does not name the code: " + JSON.stringify(res));

    socket.emit("ping", null);
    await next("pong");

    socket.emit("req", { data: "bm90IGVuY3J5cHRlZA==" });
    socket.emit("req", { data: "%%% not base64" });
    socket.emit("chat", { en: "SM", data: { msg: text } });
    socket.emit("ping", null);
    await next("pong");

    while (beats < wantedBeats) await new Promise((r) => engine.once("ping", r));
    socket.emit("ping", null);
    await next("pong");

    finished = true;
    clearTimeout(deadline);
    socket.disconnect();
    process.stdout.write("OK heartbeats=" + beats + "\n");
    process.exit(0);
  } catch (e) {
    fail(String(e && e.message ? e.message : e));
  }
});
