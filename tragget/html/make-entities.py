#!/usr/bin/env python3
"""Writes HtmlEntities.cpp: the named character references of HTML, as Python's
html.entities.html5 lists them (the table of the HTML standard). Run it again only when
that table grows:  python3 tragget/html/make-entities.py > tragget/html/HtmlEntities.cpp"""
import html.entities

print("// The named character references of HTML, sorted by name; written by make-entities.py.")
print("// A name without its \";\" is one of the legacy references that also stand without it.")
print('#include "HtmlEntities.h"')
print()
print("namespace tragget::html {")
print()
print("const NamedReference kNamedReferences[] = {")
for name in sorted(html.entities.html5):
    value = "".join("\\U%08X" % ord(c) for c in html.entities.html5[name])
    print('    { "%s", U"%s" },' % (name, value))
print("};")
print()
print("const std::size_t kNamedReferenceCount = sizeof kNamedReferences / sizeof kNamedReferences[0];")
print()
print("} // namespace tragget::html")
