#!/usr/bin/env python3
"""The image and link addresses a browser requests for a page, for comparison with
ParseHTML: python3 browser_addresses.py PAGE_FILE PAGE_URL

Tags are found as the control finds them (a plain text search for "<img" or "<a" and a
blank, up to the first ">"); everything else is the browser's: Python's HTML parser
reads the tag's attributes and their character references, the page is UTF-8 or else
windows-1252, urljoin resolves, and the address is percent-encoded as a browser sends it.
The control's own rules apply on top: a link's query and fragment are cut, an image's
fragment, and an address that climbs above the root gives no entry.
Prints one line per entry: "image<TAB>address" or "link<TAB>address"."""
import re
import sys
from html.parser import HTMLParser
from urllib.parse import quote, urljoin, urlsplit

# windows-1252 as browsers read it: the five bytes it leaves undefined are their own code point.
CP1252 = {b: bytes([b]).decode("cp1252") for b in range(0x80, 0xA0) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}


def page_text(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return "".join(CP1252.get(b, chr(b)) for b in raw)


class FirstTag(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.attrs = None

    def handle_starttag(self, tag, attrs):
        if self.attrs is None:
            self.attrs = attrs

    handle_startendtag = handle_starttag


def attribute(tag_text, name):
    parser = FirstTag()
    parser.feed(tag_text)
    parser.close()
    for key, value in parser.attrs or []:
        if key == name:
            return value or ""
    return None


def climbs_above_root(base, reference):
    parts = urlsplit(reference)
    if parts.scheme or parts.netloc:
        return False
    path = parts.path
    if not path.startswith("/"):
        base_path = urlsplit(base).path or "/"
        path = base_path[: base_path.rfind("/") + 1] + path
    depth = 0
    for segment in path.split("/")[1:]:
        if segment == "..":
            if depth == 0:
                return True
            depth -= 1
        elif segment != ".":
            depth += 1
    return False


def as_requested(url):
    # The path and query percent-encode sets of the URL standard, and UTF-8 beyond ASCII.
    scheme, sep, rest = url.partition(":")
    path_safe = "!$%&'()*+,-./:;=@[\\]^_|~"
    query_safe = path_safe + "?{}`"
    head, q, query = rest.partition("?")
    return scheme + sep + quote(head, safe=path_safe + "{}") + q + quote(query, safe=query_safe)


def addresses(text, base, kind):
    tag, name = ("img", "src") if kind == "image" else ("a", "href")
    for match in re.finditer(r"<%s[ \t\n\x0b\x0c\r]" % tag, text, re.IGNORECASE):
        end = text.find(">", match.start())
        value = attribute(text[match.start() : end + 1], name)
        if value is None:
            continue
        value = value.strip("".join(chr(c) for c in range(0x21)))
        value = re.sub("[\t\n\r]", "", value).replace("\\", "/")
        value = re.split("[?#]" if kind == "link" else "#", value)[0]
        if not value or climbs_above_root(base, value):
            continue
        yield as_requested(urljoin(base, value))


def main():
    page, base = sys.argv[1], sys.argv[2]
    with open(page, "rb") as f:
        text = page_text(f.read())
    for kind in ("image", "link"):
        for address in addresses(text, base, kind):
            print(kind + "\t" + address)


main()
