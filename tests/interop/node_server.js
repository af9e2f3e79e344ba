// A small game server on the official socket.io package, for testing our client:
//   "req"  -> decrypted with Node's crypto; answered with "res" carrying
//             {"en": code + "R", "data": {"echo": the request's data}}
//             ("CLOSE_ME" makes the server drop the connection instead)
//   "ping" -> "pong"
//   "chat" -> answered with "res" {"en": "CHAT_SEEN", "data": the plain envelope}
// Prints "PORT <n>" once listening. Ends when standard input closes or on SIGTERM.
//
//   node node_server.js --key K --iv I [--port 0] [--ping-interval 25000]
//        [--ping-timeout 20000] [--cert server.pem --cert-key server.key]
"use strict";
const fs = require("fs");
const http = require("http");
const https = require("https");
const { Server } = require("socket.io");
const { seal, open, parseArgs } = require("./envelope");

const args = parseArgs(process.argv.slice(2));
const key = args.key, iv = args.iv;
if (!key || !iv) {
  console.error("node_server: --key and --iv are required");
  process.exit(2);
}
const web = args.cert
  ? https.createServer({ cert: fs.readFileSync(args.cert), key: fs.readFileSync(args["cert-key"]) })
  : http.createServer();
const io = new Server(web, {
  transports: ["websocket"],
  pingInterval: Number(args["ping-interval"] || 25000),
  pingTimeout: Number(args["ping-timeout"] || 20000),
  maxHttpBufferSize: Number(args["max-payload"] || 1e6),
});

io.on("connection", (socket) => {
  socket.on("req", (argument) => {
    const envelope = open(argument, key, iv);
    if (!envelope) {
      console.error("node_server: req dropped");
      return;
    }
    if (envelope.en === "CLOSE_ME") {
      socket.disconnect(true);
      return;
    }
    socket.emit("res", seal({ en: String(envelope.en) + "R", data: { echo: envelope.data } }, key, iv));
  });
  socket.on("ping", () => socket.emit("pong"));
  socket.on("chat", (envelope) => socket.emit("res", seal({ en: "CHAT_SEEN", data: envelope }, key, iv)));
});

web.listen(Number(args.port || 0), "127.0.0.1", () => {
  process.stdout.write("PORT " + web.address().port + "\n");
});
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
process.on("SIGTERM", () => process.exit(0));
