#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a benchmark library, the same bytes every time.
usage: gen_library.py DIR titles N [gbk] | article SIZE_MB zh|en | line SIZE_MB"""
import os, sys

def chinese_line(i):
    base = "春天的小河在石头缝里说话，读书的时候时间会变慢，城市里的鸟在电线上排队。"
    return (base * 3)[i % 20: i % 20 + 40]

def english_line(i):
    words = "the quiet page keeps its margin while the lamp burns and the boats come home".split()
    return " ".join(words[(i + k) % len(words)] for k in range(14))[:80]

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
