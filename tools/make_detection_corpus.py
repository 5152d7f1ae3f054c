#!/usr/bin/env python3
"""Builds a corpus of real Japanese text in every character set the detection
tells apart, for tools/DetectionCount.cpp: Debian's Japanese man pages, the
Japanese message catalogues (through msgunfmt), vim's Japanese tutor and the
project's own Japanese man page, converted with glibc's iconv.

  tools/make_detection_corpus.py OUTDIR

Writes OUTDIR/<charset>/<name> for each whole document, and
OUTDIR/<charset>/<source>.records with each message and each line of a man
page that is not ASCII as a text of its own (records of "<length>\\n<bytes>"),
for sjis (CP932), eucjp, utf8, iso2022jp, utf16le and utf16be (no mark)."""
import glob
import gzip
import os
import subprocess
import sys

CHARSETS = {"sjis": "CP932", "eucjp": "EUC-JP", "utf8": "UTF-8", "iso2022jp": "ISO-2022-JP",
            "utf16le": "UTF-16LE", "utf16be": "UTF-16BE"}
SEPARATOR = "\x01\x02"


def iconv(text, charset):
    """The text in the character set, characters it cannot hold left out."""
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", charset], input=text.encode("utf-8"),
                          capture_output=True).stdout


def messages(po):
    """The translations of a catalogue, unquoted."""
    found, current = [], None
    for line in po.splitlines():
        if line.startswith("msgstr"):
            current = [line[line.index('"'):]]
            found.append(current)
        elif line.startswith('"') and current is not None:
            current.append(line)
        else:
            current = None
    unquote = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}

    def text(parts):
        out, quoted = [], "".join(part.strip()[1:-1] for part in parts)
        i = 0
        while i < len(quoted):
            if quoted[i] == "\\" and i + 1 < len(quoted):
                out.append(unquote.get(quoted[i + 1], quoted[i + 1]))
                i += 2
            else:
                out.append(quoted[i])
                i += 1
        return "".join(out)
    return [text(parts) for parts in found]


def sources():
    """(name, whole text, short texts) of every source."""
    for path in sorted(glob.glob("/usr/share/man/ja/**/*.gz", recursive=True)):
        text = gzip.open(path).read().decode("utf-8", "replace")
        yield "man-" + os.path.basename(path)[:-3], text, text.splitlines()
    for path in sorted(glob.glob("/usr/share/locale/ja/LC_MESSAGES/*.mo")):
        po = subprocess.run(["msgunfmt", path], capture_output=True).stdout
        po = subprocess.run(["msgconv", "-t", "UTF-8"], input=po, capture_output=True).stdout.decode("utf-8")
        yield "mo-" + os.path.basename(path)[:-3], po, messages(po)
    for path in ["/usr/share/vim/vim90/tutor/tutor.ja.utf-8", "docs/ja/tekpal.1"]:
        if os.path.exists(path):
            text = open(path, encoding="utf-8").read()
            yield os.path.basename(path), text, text.splitlines()


def main():
    out = sys.argv[1]
    for folder in CHARSETS:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    for name, whole, shorts in sources():
        shorts = sorted({s for s in shorts if any(ord(c) > 0x7F for c in s) and SEPARATOR not in s})
        for folder, charset in CHARSETS.items():
            with open(os.path.join(out, folder, name), "wb") as file:
                file.write(iconv(whole, charset))
            if charset.startswith("UTF-16"):  # split exactly, on characters
                records = [s.encode(charset.lower().replace("utf-16", "utf-16-")) for s in shorts]
            else:
                records = iconv(SEPARATOR.join(shorts), charset).split(SEPARATOR.encode())
            with open(os.path.join(out, folder, name + ".records"), "wb") as file:
                for record in records:
                    if any(b > 0x7F for b in record) or b"\x1b" in record or b"\0" in record:
                        file.write(b"%d\n%s" % (len(record), record))


main()
