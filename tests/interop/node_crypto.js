// Reads one JSON request per line on standard input and answers one JSON line:
//   {"op":"encrypt","key":K,"iv":I,"text":T} -> {"ok":true,"text":Base64}
//   {"op":"decrypt","key":K,"iv":I,"text":B} -> {"ok":true,"text":plain}
// A failure answers {"ok":false,"error":...}. Used to check that our cipher and
// Node's agree byte for byte.
"use strict";
const readline = require("readline");
const { encrypt, decrypt } = require("./envelope");

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
  let answer;
  try {
    const q = JSON.parse(line);
    const text = q.op === "encrypt" ? encrypt(q.text, q.key, q.iv) : decrypt(q.text, q.key, q.iv);
    answer = { ok: true, text };
  } catch (e) {
    answer = { ok: false, error: String(e.message || e) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
});
