#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the session tests and the
example programs, one folder per target:

  tokenizer_roundtrip  every typed line and every line of a program file (UTF-8)
  line_editor          every session's typed input, as keys
  session              every session's typed input, as keys
  program_file         the example programs and every program file of a session,
                       as save writes them (UTF-16LE, mark, CR LF)
  compiled_steps       bytes that choose random programs (any bytes do)

usage: make_seeds.py SOURCE_FOLDER OUTPUT_FOLDER
"""
import hashlib
import pathlib
import sys


CRAFTED_LINES = [
    "10 print 0x",
    "10 a=00x1",
    "10 print 1\ufeff2",
    "10\ufeff\ufeffprint 1",
    "10 rem " + "a" * 248,
    "10 print \"" + "b" * 244 + "\"",
    "\uff11\uff10\u3000\uff50\uff52\uff49\uff4e\uff54\u3000\uff11",
    "10 print \"\u3042\r\"",
    "10 ' comment",
    "10 @(1)=0x7fff:print -32768",
    "10 if a<>b then 20",
    "10 print chr 65;tick;rnd 6;abs -1;key;input;waitkey;waitchar",
    "10 a=\t1 and 2 or 3 xor not 4",
    "10 for i=0 to 9 step 2:next:gosub 20:return:goto 10",
    "10 locate 1,2:cls:width 20,20:console 0,20:fcolor 1,2,3:bcolor 4,5,6",
    "10 graph 4,32,32:gcls:pset 1,1:print pointr(1,1),pointg(1,1),pointb(1,1)",
    "10 tron:troff:randomize 1:debug:break:end:exit:orient 0:waitms 1",
    "10 list:run:cont:new:save \"a\":load \"a\":merge \"a\"",
]


# Program files with direct lines among the numbered ones: jumps into the
# program, loops on array elements, nested calls, a stop and a continue.
CRAFTED_FILES = [
    ["10 print 1", "goto 10"],
    ["10 print 1", "if 1 then 10"],
    ["10 gosub 20", "20 print 2", "gosub 20"],
    ["for @(1)=0 to 0 step 12288", "10 print 1", "next"],
    ["for @(0)=0 to 0 step -12", "10 print 1", "next", "list"],
    ["for @(0)=0 to 0 step -6", "10 print 1", "next", "goto 10"],
    ["10 print 1:end", "run", "20 print 2"],
    ["10 print 1", "20 end", "merge \"f.qm\"", "cont"],
    ["#!/usr/bin/env voroveze", "10 print input", "20 a=waitkey"],
]


def read_sessions(folder):
    """Yields (kind, name, lines) for every input and file body of every case."""
    for path in sorted(folder.glob("*.session")):
        kind = None
        name = ""
        body = []
        for text in path.read_text(encoding="utf-8", errors="replace").splitlines():
            if text.startswith("=== ") or text.startswith("--- "):
                if kind is not None:
                    yield kind, name, body
                kind, body = None, []
                if text.startswith("--- "):
                    words = text[4:].split(" ", 1)
                    directive = words[0].rstrip(":")
                    if directive in ("input", "file", "rawfile"):
                        kind = directive
                        name = words[1].strip() if len(words) > 1 else ""
                continue
            if kind is not None:
                body.append(text)
        if kind is not None:
            yield kind, name, body


def saved_file(lines):
    text = "\ufeff" + "".join(line + "\r\n" for line in lines)
    return text.encode("utf-16-le", errors="surrogatepass")


def program_lines(data):
    """The lines of a program file as the reader sees them."""
    if data.startswith(b"\xff\xfe") or b"\x00" in data:
        text = data.decode("utf-16-le", errors="replace").lstrip("\ufeff")
    else:
        text = data.decode("utf-8", errors="replace").lstrip("\ufeff")
    return [line.rstrip("\r") for line in text.split("\n")]


def main():
    source = pathlib.Path(sys.argv[1])
    output = pathlib.Path(sys.argv[2])
    seeds = {name: set() for name in ("tokenizer_roundtrip", "line_editor", "session", "program_file",
                                      "terminal_input", "compiled_steps")}
    # What terminals send: keys in their common forms, reports of the keyboard
    # protocol, answers to queries and a bracketed paste.
    for keys in (b"\x00abc\r\x1b[A\x1bOB\x1b[1;5C\x1b[3~\x1b[21~\x7f\x03",
                 b"\x1b[97;1;97u\x1b[97;1:2;97u\x1b[97;1:3u\x1b[57362u\x1b[1;1:3D",
                 b"\x1b[?1u\x1b[?62;22c\x1b[12;40R\x1b[O\x1bx\x1b\x1b",
                 b"\x1b[200~10 print \"\xc3\xa9\"\r\n\x1b[A\x1b[201~\xe3\x81\x82"):
        seeds["terminal_input"].add(b"\x07" + keys)

    for kind, _, body in read_sessions(source / "tests" / "sessions"):
        if kind == "input":
            keys = "".join(line + "\n" for line in body).encode("utf-8", errors="replace")
            seeds["session"].add(keys)
            seeds["line_editor"].add(keys)
            seeds["terminal_input"].add(b"\x05" + keys)
            for line in body:
                seeds["tokenizer_roundtrip"].add(line.encode("utf-8", errors="replace"))
        elif kind == "file":
            seeds["program_file"].add(saved_file(body))
            for line in body:
                seeds["tokenizer_roundtrip"].add(line.encode("utf-8", errors="replace"))
        elif kind == "rawfile":
            seeds["program_file"].add("".join(line + "\n" for line in body).encode("utf-8", errors="replace"))

    for path in sorted((source / "examples").glob("*.qm")):
        data = path.read_bytes()
        seeds["program_file"].add(data)
        for line in program_lines(data):
            seeds["tokenizer_roundtrip"].add(line.encode("utf-8", errors="replace"))

    # Lines that reach every token kind and the edges of the listing rules.
    for line in CRAFTED_LINES:
        seeds["tokenizer_roundtrip"].add(line.encode("utf-8", errors="surrogatepass"))
    seeds["program_file"].add(saved_file(CRAFTED_LINES))
    seeds["program_file"].add("".join(line + "\n" for line in CRAFTED_LINES).encode("utf-8"))
    for lines in CRAFTED_FILES:
        seeds["program_file"].add(saved_file(lines))
        seeds["program_file"].add("".join(line + "\n" for line in lines).encode("utf-8"))
        keys = "".join(line + "\n" for line in lines).encode("utf-8")
        seeds["session"].add(keys)

    # The choices of a few programs: fixed bytes, so that the corpus is the same
    # on every run.
    for n in range(32):
        seeds["compiled_steps"].add(hashlib.sha256(b"steps %d" % n).digest() * 8)

    for target, items in seeds.items():
        folder = output / target
        folder.mkdir(parents=True, exist_ok=True)
        for data in items:
            if not data or len(data) > 8192:
                continue
            (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


if __name__ == "__main__":
    main()
