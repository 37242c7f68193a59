#!/usr/bin/env python3
"""A one-pass listing-to-page converter, the kind a sysop writes in an evening: it reads the
listing once and writes the page, with no reopen, no locks and no DOS rules. travex's whole run is
measured against it. Usage: one_pass.py LISTING PAGE BASE"""
import html
import sys
import urllib.parse


def main():
    listing, page, base = sys.argv[1:4]
    rows = []
    with open(listing, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r").decode("latin-1")
            if not line or not line[0].isalnum():
                if rows and line.lstrip().startswith(("+", "|")):
                    rows[-1][1].append(line.lstrip().lstrip("+|"))
                continue
            name, _, rest = line.partition(" ")
            description = rest.split("]", 1)[1][1:] if "]" in rest else rest.strip()
            rows.append((name, [description]))
    with open(page, "w", encoding="latin-1", newline="\r\n") as out:
        out.write("<html>\n<head>\n<title>Listing</title>\n</head>\n<body>\n<table>\n")
        for name, lines in rows:
            href = html.escape(base + urllib.parse.quote(name.lower()))
            out.write(f'<tr><td valign=top width=25%><a href="{href}">{html.escape(name)}</a>'
                      "</td>\n<td><pre>")
            out.write("\n".join(html.escape(text) for text in lines))
            out.write("\n</pre></td></tr>\n")
        out.write("</table>\n</body></html>\n")


if __name__ == "__main__":
    main()
