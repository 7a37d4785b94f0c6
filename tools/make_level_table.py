#!/usr/bin/env python3
"""Writes the level table assets/data/level.xml (levels 1..1001).

Price and hit points grow smoothly with the level:
  price(L) = round(50 * L^1.6)
  hp(L)    = round(100 + 40 * (L - 1)^1.2)
Run from anywhere: python3 tools/make_level_table.py [output]
"""
import os
import sys

LEVELS = 1001


def price(level):
    return round(50 * level ** 1.6)


def hp(level):
    return round(100 + 40 * (level - 1) ** 1.2)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "data", "level.xml")
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<greywhisk>", "\t<items>"]
    for level in range(1, LEVELS + 1):
        lines.append(
            "\t\t<item><level_id>%d</level_id><price>%d</price><hp>%d</hp></item>" % (level, price(level), hp(level))
        )
    lines += ["\t</items>", "</greywhisk>", ""]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
