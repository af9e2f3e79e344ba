// The game's envelope cipher with Node's own crypto: AES-256-CBC, PKCS7 padding,
// standard Base64. Shared by the interop scripts and the relay benchmark.
"use strict";
const crypto = require("crypto");

function encrypt(plainText, key, iv) {
  const cipher = crypto.createCipheriv("aes-256-cbc", Buffer.from(key, "ascii"), Buffer.from(iv, "ascii"));
  return cipher.update(plainText, "utf8", "base64") + cipher.final("base64");
}

function decrypt(cipherText, key, iv) {
  const decipher = crypto.createDecipheriv("aes-256-cbc", Buffer.from(key, "ascii"), Buffer.from(iv, "ascii"));
  return decipher.update(cipherText, "base64", "utf8") + decipher.final("utf8");
}

function seal(envelope, key, iv) {
  return { data: encrypt(JSON.stringify(envelope), key, iv) };
}

// The envelope inside a "req"/"res" argument, or null when it cannot be read.
function open(argument, key, iv) {
  try {
    if (!argument || typeof argument.data !== "string" || argument.data === "") return null;
    const envelope = JSON.parse(decrypt(argument.data, key, iv));
    return envelope && typeof envelope === "object" && !Array.isArray(envelope) ? envelope : null;
  } catch (e) {
    return null;
  }
}

// --name value / --name=value pairs.
function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (!a.startsWith("--")) continue;
    const eq = a.indexOf("=");
    if (eq > 0) args[a.slice(2, eq)] = a.slice(eq + 1);
    else if (i + 1 < argv.length && !argv[i + 1].startsWith("--")) args[a.slice(2)] = argv[++i];
    else args[a.slice(2)] = "true";
  }
  return args;
}

module.exports = { encrypt, decrypt, seal, open, parseArgs };
