// A small official socket.io server for our client's interop test. It decrypts
// each "req" with Node's own crypto (AES-256-CBC, PKCS7, Base64), answers "res"
// with an envelope it encrypts itself, answers "ping" with "pong", and reports
// every "chat" it got back as a "res".
//
//   node client_echo_server.js '{"key":"...","iv":"...","pingInterval":300,
//                                "pingTimeout":200,"cert":"file","keyFile":"file"}'
// Prints "listening <port>" on standard output once it accepts connections.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const { Server } = require('socket.io');

const options = JSON.parse(process.argv[2] || '{}');
const key = Buffer.from(options.key, 'ascii');
const iv = Buffer.from(options.iv, 'ascii');

function encrypt(text) {
  const cipher = crypto.createCipheriv('aes-256-cbc', key, iv);
  return Buffer.concat([cipher.update(Buffer.from(text, 'utf8')), cipher.final()]).toString('base64');
}

function decrypt(text) {
  const decipher = crypto.createDecipheriv('aes-256-cbc', key, iv);
  return Buffer.concat([decipher.update(Buffer.from(text, 'base64')), decipher.final()]).toString('utf8');
}

function reply(socket, envelope) {
  socket.emit('res', { data: encrypt(JSON.stringify(envelope)) });
}

const web = options.cert
  ? https.createServer({ cert: fs.readFileSync(options.cert), key: fs.readFileSync(options.keyFile) })
  : http.createServer();

const io = new Server(web, {
  transports: ['websocket'],
  pingInterval: options.pingInterval || 25000,
  pingTimeout: options.pingTimeout || 20000,
});

io.on('connection', (socket) => {
  socket.on('req', (argument) => {
    let plain;
    try {
      plain = decrypt(argument.data);
    } catch (e) {
      reply(socket, { en: 'ERROR', data: { message: 'not decryptable' } });
      return;
    }
    const envelope = JSON.parse(plain);
    // The plain text comes back untouched, so the test sees the exact bytes
    // Node decrypted from our cipher text.
    reply(socket, { en: envelope.en + 'R', data: { plain: plain, echo: envelope.data } });
  });
  socket.on('ping', () => socket.emit('pong'));
  socket.on('chat', (envelope) => reply(socket, { en: 'CHAT_SEEN', data: envelope }));
  // Transport heartbeats: after five answered pings the test is told.
  let pongs = 0;
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'pong' && ++pongs === 5) reply(socket, { en: 'HEARTBEATS', data: { pongs } });
  });
});

web.listen(0, '127.0.0.1', () => {
  process.stdout.write('listening ' + web.address().port + '\n');
});

process.on('SIGTERM', () => {
  io.close();
  process.exit(0);
});
