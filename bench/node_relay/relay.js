// The relay benchmark's Node server: the official socket.io server doing the
// same job as tt-server for the benchmark's traffic.
//   "req"  -> decrypt (Node crypto), parse, answer "res" with the encrypted
//             {"en":"ERROR","data":{"code": <en>,"message":"unknown event code"}}
//   "ping" -> "pong"
// Uses the socket.io package installed for the interop tests. Prints "PORT <n>".
//
//   node relay.js --key K --iv I [--port 0]
"use strict";
const path = require("path");
const http = require("http");
const interop = path.join(__dirname, "..", "..", "tests", "interop");
const { Server } = require(path.join(interop, "node_modules", "socket.io"));
const { seal, open, parseArgs } = require(path.join(interop, "envelope"));

const args = parseArgs(process.argv.slice(2));
const key = args.key, iv = args.iv;
if (!key || !iv) {
  console.error("relay: --key and --iv are required");
  process.exit(2);
}
const web = http.createServer();
const io = new Server(web, { transports: ["websocket"], perMessageDeflate: false });

io.on("connection", (socket) => {
  socket.on("req", (argument) => {
    const envelope = open(argument, key, iv);
    if (!envelope) return;
    const answer = { en: "ERROR", data: { code: String(envelope.en), message: "unknown event code" } };
    socket.emit("res", seal(answer, key, iv));
  });
  socket.on("ping", () => socket.emit("pong"));
});

web.listen(Number(args.port || 0), "127.0.0.1", () => {
  process.stdout.write("PORT " + web.address().port + "\n");
});
process.on("SIGTERM", () => process.exit(0));
