#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a benchmark library, the same bytes every time.
usage: gen_library.py DIR titles N [gbk] | article SIZE_MB zh|en | line SIZE_MB
       | library N SIZE_MB"""
import os, sys

def chinese_line(i):
    base = "春天的小河在石头缝里说话，读书的时候时间会变慢，城市里的鸟在电线上排队。"
    return (base * 3)[i % 20: i % 20 + 40]

def english_line(i):
    words = "the quiet page keeps its margin while the lamp burns and the boats come home".split()
    return " ".join(words[(i + k) % len(words)] for k in range(14))[:80]

def write_library(root, count, total):
    """count articles of about total bytes in all: of every four, two English in UTF-8 with a
    mark, one Chinese in GBK without one, one Chinese in UTF-8 with a mark. One English line
    in 500 has the rare word "zephyr", one Chinese line in 500 the rare word "麒麟"."""
    bom = b"\xef\xbb\xbf"
    each = max(total // count, 200)
    def block(lang):
        lines = []
        size = 0
        i = 0
        while size < each + 4096:
            line = chinese_line(i) if lang == "zh" else english_line(i)
            if i % 500 == 250:
                line = line[:10] + ("麒麟" if lang == "zh" else " zephyr ") + line[10:]
            lines.append(line + "\r\n")
            size += len(line) + 2
            i += 1
        return "".join(lines)
    english, chinese = block("en"), block("zh")
    english_bytes = english.encode()
    chinese_utf8, chinese_gbk = chinese.encode(), chinese.encode("gbk")
    with open(os.path.join(root, "List.txt"), "wb") as f:
        f.write(bom + "".join(f"第{n}篇\r\n" for n in range(1, count + 1)).encode())
    for n in range(1, count + 1):
        kind = n % 4
        if kind in (0, 1):
            data = bom + english_bytes
        elif kind == 2:
            data = chinese_gbk
        else:
            data = bom + chinese_utf8
        # Each article starts at another line, so that no two are the same.
        start = (n * 977) % 4096
        while start > 0 and data[start - 1:start] != b"\n":
            start -= 1
        body = data[start:start + each] if kind != 2 else data[start:start + each]
        with open(os.path.join(root, "txt", f"{n}.txt"), "wb") as f:
            f.write((bom if kind != 2 and start > 0 else b"") + body)

def main():
    root, kind = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(root, "txt"), exist_ok=True)
    bom = b"\xef\xbb\xbf"
    if kind == "titles":
        n = int(sys.argv[3])
        gbk = len(sys.argv) > 4 and sys.argv[4] == "gbk"
        text = "".join(f"第{i}篇 {chinese_line(i)[:12]}\r\n" for i in range(1, n + 1))
        with open(os.path.join(root, "List.txt"), "wb") as f:
            # GBK files carry no mark: the reader takes the code page from the locale.
            f.write(text.encode("gbk") if gbk else bom + text.encode())
        return
    if kind == "library":
        write_library(root, int(sys.argv[3]), int(float(sys.argv[4]) * 1_000_000))
        return
    size = int(float(sys.argv[3]) * 1_000_000)
    with open(os.path.join(root, "List.txt"), "wb") as f:
        f.write(bom + "Benchmark article\r\n".encode())
    out = bytearray(bom)
    i = 0
    if kind == "line":
        unit = "a long line without a break ".encode()
        out += unit * (size // len(unit) + 1)
    else:
        lang = sys.argv[4]
        while len(out) < size:
            out += ((chinese_line(i) if lang == "zh" else english_line(i)) + "\r\n").encode()
            i += 1
    with open(os.path.join(root, "txt", "1.txt"), "wb") as f:
        f.write(bytes(out[:size]))

main()
