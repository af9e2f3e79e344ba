#!/usr/bin/env python3
"""Writes the generated seeds of the fuzz corpus (corpus/<target>/).

Seeds named good_* must be accepted and bad_* refused by their target (see
CorpusReplayTest.cpp); the rest only keep their invariants. Hand-written seeds
live beside these and are not touched. Envelopes are sealed with the key and IV
of the fuzz bodies (FuzzSupport.h) through the openssl command.

    tests/fuzz/make_seeds.py
"""
import os
import struct
import subprocess
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
KEY = b"k3y-for-tests-only-0123456789abc"
IV = b"iv-tests-only-16"
DEPTH = 3000  # far past the nesting limit, small on disk


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seal(plain):
    """The Base64 text of a "req"/"res" argument's "data"."""
    out = subprocess.run(
        ["openssl", "enc", "-aes-256-cbc", "-K", KEY.hex(), "-iv", IV.hex(), "-a", "-A"],
        input=plain.encode(), capture_output=True, check=True)
    return out.stdout.decode()


def arrays(depth, inner="1"):
    return "[" * depth + inner + "]" * depth


def objects(depth, inner="1"):
    return '{"a":' * depth + inner + "}" * depth


def mixed(depth):
    return '[{"k":' * (depth // 2) + "0" + "}]" * (depth // 2)


def frames():
    write("frame", "bad_deep_event_arrays", '42["x",' + arrays(DEPTH) + "]")
    write("frame", "bad_deep_event_objects", '42["x",' + objects(DEPTH) + "]")
    write("frame", "bad_deep_event_mixed", '42["x",' + mixed(DEPTH) + "]")
    write("frame", "bad_deep_unclosed", '42["x",' + "[" * DEPTH)
    write("frame", "deep_handshake", '0{"sid":' + arrays(DEPTH) + "}")
    # The attack itself: one frame of 250 KB nested 125,000 deep.
    write("frame", "bad_deep_event_large", '42["x",' + arrays(125000) + "]")
    write("frame", "good_large_flat_event", '42["chat",{"m":"' + "ab" * 40000 + '"}]')
    for name, data in [("good_req_deep_arrays", arrays(DEPTH)),
                       ("good_req_deep_objects", objects(DEPTH)),
                       ("good_req_deep_mixed", mixed(DEPTH))]:
        envelope = '{"en":"RLR","data":' + data + "}"
        write("frame", name, '42["req",{"data":"' + seal(envelope) + '"}]')
    # A "req" whose data nests 40,000 deep inside a valid envelope (about 110 KB).
    write("frame", "good_req_deep_large",
          '42["req",{"data":"' + seal('{"en":"RLR","data":' + arrays(40000) + "}") + '"}]')


def envelopes():
    write("envelope", "bad_deep_data_arrays", seal('{"en":"RLR","data":' + arrays(DEPTH) + "}"))
    write("envelope", "bad_deep_data_objects", seal('{"en":"RLR","data":' + objects(DEPTH) + "}"))
    write("envelope", "bad_deep_top_level", seal(arrays(DEPTH)))
    write("envelope", "good_nested_within_limit",
          seal('{"en":"RLR","data":' + arrays(40) + "}"))


def responses():
    write("response", "good_envelope", '{"en":"RLR","data":{"name":"player","coins":150}}')
    write("response", "good_array", "[1,2.5,\"three\",null,true]")
    write("response", "good_unicode", '{"en":"CHAT","data":{"m":"h\u00e9llo \u4e16\u754c"}}')
    write("response", "good_nested_within_limit", '{"en":"X","data":' + arrays(40) + "}")
    write("response", "bad_deep_arrays", arrays(DEPTH))
    write("response", "bad_deep_objects", objects(DEPTH))
    write("response", "bad_deep_mixed", '{"en":"X","data":' + mixed(DEPTH) + "}")
    write("response", "bad_not_json", "not json at all")
    write("response", "frame_res_deep",
          '42["res",{"data":"' + seal('{"en":"X","data":' + arrays(DEPTH) + "}") + '"}]')
    write("response", "frame_res_event_deep", '42["res",' + objects(DEPTH) + "]")
    write("response", "frame_res_good",
          '42["res",{"data":"' + seal('{"en":"RLR","data":{}}') + '"}]')
    write("response", "frame_res_without_data", '42["res",{"x":1}]')
    write("response", "frame_pong", '42["pong"]')
    # A "res" whose envelope nests 10,000 deep (about 70 KB).
    write("response", "frame_res_large",
          '42["res",{"data":"' + seal('{"en":"X","data":' + objects(10000) + "}") + '"}]')


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, color, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def interlaced_rows(width, height, depth):
    """Scanlines of the seven interlace passes of a one-channel picture, filter 0."""
    rows = b""
    for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                           (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]:
        pw, ph = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
        if pw > 0 and ph > 0:
            rows += (b"\x00" + b"\x1b" * ((pw * depth + 7) // 8)) * ph
    return rows


def pictures():
    write("png", "good_grey_1x1", png(1, 1, 8, 0, b"\x00\x80"))
    write("png", "good_rgba_3x2", png(3, 2, 8, 6, b"\x00" + bytes(range(12)) + b"\x01" +
                                     bytes(range(12, 24))))
    write("png", "good_rgb16_2x2_paeth", png(2, 2, 16, 2, (b"\x04" + bytes(range(12))) * 2))
    palette = chunk(b"PLTE", bytes(range(12))) + chunk(b"tRNS", b"\x00\x80")
    write("png", "good_palette_2bit_interlaced", png(5, 5, 2, 3, interlaced_rows(5, 5, 2), 1, palette))
    write("png", "good_grey_alpha_average", png(2, 3, 8, 4, (b"\x03" + b"\x10\x20\x30\x40") * 3))
    good = png(3, 2, 8, 6, b"\x00" + bytes(12) + b"\x00" + bytes(12))
    write("png", "bad_truncated", good[:-20])
    write("png", "bad_checksum", good[:30] + bytes([good[30] ^ 1]) + good[31:])
    write("png", "bad_huge_size", png(100000, 100000, 8, 6, b"\x00"))
    write("png", "bad_unknown_filter", png(1, 1, 8, 0, b"\x07\x80"))
    # Inflates far past the size the header promises.
    write("png", "bad_inflate_bomb", png(4, 4, 8, 0, bytes(2000000)))
    write("png", "bad_not_png", b"GIF89a")
    # Not PNG files: their bytes become a picture's header and scanlines.
    write("png", "rows_palette_interlaced", b"\x07\x05\x02\x02\x01" + bytes(range(200)))
    write("png", "rows_rgba16", b"\x03\x03\x04\x01\x00" + b"\x02" + bytes(range(24)) * 3)


def addresses():
    for name, text in [
        ("good_wss", "wss://game.example.com:3000/socket.io/?EIO=4&transport=websocket"),
        ("good_ws_loopback", "ws://127.0.0.1:8443/socket.io/?EIO=4&transport=websocket"),
        ("good_ipv6", "wss://[::1]:8443/socket.io/"),
        ("good_ipv6_zone", "wss://[fe80::1%eth0]/"),
        ("good_query_only", "WSS://host?x=1"),
        ("bad_scheme", "https://host/"),
        ("bad_no_scheme", "host:3000/"),
        ("bad_user_info", "wss://user@host/"),
        ("bad_port", "wss://host:65536/"),
        ("bad_empty_port", "wss://host:/"),
        ("bad_unclosed_bracket", "wss://[::1/"),
        ("bad_host_nul", "wss://local\0host/"),
        ("bad_path_blank", "wss://host/a b"),
    ]:
        write("address", name, text)


def http():
    get = "GET /chooseServer?det=android&v=1.0 HTTP/1.1\r\nHost: localhost\r\n\r\n"
    write("http", "good_choose_server", get)
    write("http", "good_pipelined",
          get + "HEAD /privacy HTTP/1.1\r\nHost: a\r\n\r\n" +
          "GET /images/x.png HTTP/1.0\r\n\r\n" + "GET /terms HTTP/1.1\r\n\r\n")
    upgrade = ("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: localhost\r\n"
               "Upgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
    write("http", "good_upgrade", upgrade)
    write("http", "good_upgrade_no_key", upgrade.replace("Sec-WebSocket-Key", "X-Key"))
    write("http", "good_upgrade_wrong_version", upgrade.replace("EIO=4", "EIO=3"))
    write("http", "good_upgrade_polling", upgrade.replace("websocket HTTP", "polling HTTP"))
    write("http", "good_post_body",
          "POST /chooseServer HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello")
    write("http", "good_chunked",
          "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
    write("http", "bad_garbage", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03")
    write("http", "bad_header_too_large", "GET / HTTP/1.1\r\nX: " + "a" * 17000 + "\r\n\r\n")
    write("http", "bad_body_too_large", "POST / HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" +
          "b" * 70000)
    write("http", "bad_chunk_size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
    write("http", "bad_partial", "GET / HTTP/1.1\r\nHost: a")


def layouts():
    write("layout", "good_dashboard", """{
  "canvas": {"referenceResolution": [1280, 720], "match": 0.5},
  "root": {"name": "Canvas", "anchorMin": [0, 0], "anchorMax": [1, 1], "children": [
    {"name": "Dashboard", "children": [
      {"name": "ONE", "button": {"onClick": "MainDashboard.OnButtonClick", "argument": "ONE"},
       "text": {"value": "<color=#ff0000>Quick</color> <b>Play</b>"}},
      {"name": "Coins", "text": {"value": "150"}, "image": {"sprite": "coin"}}
    ]},
    {"name": "Hidden", "active": false}
  ]},
  "templates": {"Row": {"children": [{"name": "Label", "text": {"value": "row"}}]}}
}""")
    write("layout", "good_unknown_keys", '{"root": {"name": "Canvas", "wobble": 3}, "extra": 1}')
    write("layout", "good_nested_within_limit",
          '{"root": ' + '{"name": "n", "children": [' * 30 + "{}" + "]}" * 30 + "}")
    write("layout", "bad_not_json", '{"root": {"name": ')
    write("layout", "bad_no_root", '{"templates": {}}')
    write("layout", "bad_deep_children",
          '{"root": ' + '{"name": "n", "children": [' * DEPTH + "{}" + "]}" * DEPTH + "}")
    write("layout", "bad_deep_value", '{"root": {"name": "n", "x": ' + arrays(DEPTH) + "}}")


def preferences():
    write("preferences", "good_values",
          '{"SFX": 1, "Volume": 0.5, "Name": "player", "Table": "Blue", "Big": 18446744073709551615}')
    write("preferences", "good_empty", "{}")
    write("preferences", "good_other_kinds", '{"list": [1, 2], "object": {"a": null}, "b": true}')
    write("preferences", "bad_array", "[1, 2]")
    write("preferences", "bad_truncated", '{"SFX": 1, "Na')
    write("preferences", "bad_deep", '{"x": ' + objects(DEPTH) + "}")
    write("preferences", "bad_invalid_utf8", b'{"Name": "\xff\xfe"}')


def settings():
    server = ('{"aes_key": "k3y-for-tests-only-0123456789abc", "aes_iv": "iv-tests-only-16", '
              '"port": 0, "plain": true, "threads": "2", "android_version": "1.5", '
              '"maintenance": "false"}')
    write("settings", "good_server", server)
    write("settings", "client_and_server",
          server[:-1] + ', "game_server_url": "wss://localhost:8443/socket.io/", '
          '"socket_allow_plain_loopback": true, "version": 1.2, "platform": "iphone"}')
    write("settings", "bad_client_only", '{"aes_key": "short", "web_config_url_live": "x"}')
    write("settings", "bad_port_range", server.replace('"port": 0', '"port": 70000'))
    write("settings", "bad_plain_public", server.replace("}", ', "bind": "0.0.0.0"}'))
    write("settings", "bad_not_object", '"settings"')
    write("settings", "bad_deep", '{"bind": ' + arrays(DEPTH) + "}")
    write("settings", "bad_wrong_types", server.replace('"port": 0', '"port": [1], "bind": {}'))


def scripts():
    write("script", "good_every_command", """# every command once
wait 1.5
wait-real 0.1
frames 3
until-visible "Canvas/Dashboard/ONE" 10
until-text "Quick Play"
until-scene Menu 5
click Dashboard/ONE
tap 640 360
drag 100 100 900 400 0.25
back
autoplay on
dump
state
expect-text "a \\"quoted\\" word"
expect-scene TableTennis
screenshot /tmp/shot.png
quit 3
""")
    write("script", "good_blank_and_comments", "\n   \n# only comments\n\t# and blanks\r\n")
    write("script", "bad_unknown_command", "wait 1\njump 3\n")
    write("script", "bad_unclosed_quote", 'click "Dashboard/ONE\n')
    write("script", "bad_negative_wait", "wait -1\n")
    write("script", "bad_frames_fraction", "frames 2.5\n")
    write("script", "bad_status", "quit 256\n")
    write("script", "bad_extra_argument", "back now\n")


if __name__ == "__main__":
    frames()
    envelopes()
    responses()
    pictures()
    addresses()
    http()
    layouts()
    preferences()
    settings()
    scripts()
