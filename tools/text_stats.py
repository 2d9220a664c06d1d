#!/usr/bin/env python3
"""Counts in the rune texts of a values source (UTF-8): words per text without its groups,
groups per rune, the distinct pairs of runes that the combination groups name, and the length
of whole readings of the largest spread, expanded the way the program expands them.

Usage: tools/text_stats.py [values.txt] [templates.txt] [--readings N] [--show SPREAD]
--show prints a whole reading of the named spread, the cast of 500 in which most groups fire."""
import random
import re
import statistics
import sys

GROUP = re.compile(r"\{([^:{}]*):([^}]*)\}")
WORD = re.compile(r"[0-9A-Za-zА-Яа-яЁё]+(?:[-’'][0-9A-Za-zА-Яа-яЁё]+)*")
RTF = re.compile(r"\\[a-z]+-?\d* ?")


def words(text):
    return len(WORD.findall(RTF.sub(" ", text)))


def load_values(path):
    runes = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line[0] == ";" or "=" not in line:
            continue
        key, value = line.split("=", 1)
        n = int(re.match(r"\s*(-?\d+)", key[1:]).group(1))
        runes.setdefault(n, {})[key[0]] = value
    return runes


def load_spreads(path):
    spreads, cur, state = [], None, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line[0] == ";":
            continue
        if line[0] == ":":
            cur = {"name": line[1:], "kinds": [], "rows": 0, "read": 0, "meanings": []}
            spreads.append(cur)
            state = "size"
        elif state == "size":
            cur["rows"] = int(line.split()[1])
            state = "grid"
        elif state == "grid":
            cur["kinds"] += [{"x": 0, "@": 1, "!": 2}[c] for c in line if c in "x@!"]
            cur["read"] += 1
            if cur["read"] == cur["rows"]:
                state = "meanings"
        elif state == "meanings":
            cur["meanings"].append(line)
    return spreads


def expand(text, spread, kind, names):
    def group(m):
        sel, body = m.group(1), m.group(2)
        if sel == "@":
            return body if kind == 1 else ""
        if sel == "!":
            return body if kind == 2 else ""
        listed = [int(t) for t in sel.split() if t.lstrip("-").isdigit()]
        present = [n for n in listed if n in spread]
        if not present:
            return ""
        joined = names[present[0]] if len(present) == 1 else \
            ", ".join(names[n] for n in present[:-1]) + " и " + names[present[-1]]
        return body.replace("%", joined)
    return GROUP.sub(group, text)


def fired_groups(text, spread, kind):
    count = 0
    for sel, _ in GROUP.findall(text):
        if sel == "@":
            count += kind == 1
        elif sel == "!":
            count += kind == 2
        else:
            count += any(int(t) in spread for t in sel.split() if t.lstrip("-").isdigit())
    return count


def show(spread_name, runes, templates, names, seed):
    tpl = next(s for s in load_spreads(templates) if s["name"] == spread_name)
    meanings = tpl["meanings"]
    rng = random.Random(seed)
    best = None
    for _ in range(500):
        cast = rng.sample(range(25), len(tpl["kinds"]))
        lies = [rng.random() < 0.5 for _ in cast]
        score = sum(fired_groups(runes[r].get(k, ""), cast, kind)
                    for r, up, kind in zip(cast, lies, tpl["kinds"]) for k in ("$", "[" if up else "]"))
        if best is None or score > best[0]:
            best = (score, cast, lies)
    score, cast, lies = best
    print(f"== {spread_name}: {score} groups fire")
    for i, (r, up, kind) in enumerate(zip(cast, lies, tpl["kinds"])):
        how = "прямая" if up else "перевёрнутая"
        print(f"\n{i + 1}. {meanings[i]}: — {names[r]}, {how}")
        print("  " + expand(runes[r].get("$", ""), cast, kind, names))
        print("  " + RTF.sub("", expand(runes[r].get("[" if up else "]", ""), cast, kind, names)))


def main(argv):
    files = [a for i, a in enumerate(argv) if not a.startswith("--") and (i == 0 or not argv[i - 1].startswith("--"))]
    values = files[0] if files else "resources/knowledge/values.txt"
    templates = files[1] if len(files) > 1 else "resources/knowledge/templates.txt"
    count = int(argv[argv.index("--readings") + 1]) if "--readings" in argv else 2000
    runes = load_values(values)
    names = {n: r.get("!", "") for n, r in runes.items()}
    if "--show" in argv:
        seed = int(argv[argv.index("--seed") + 1]) if "--seed" in argv else 1
        show(argv[argv.index("--show") + 1], runes, templates, names, seed)
        return
    lengths, groups, pairs = [], {}, set()
    for n, r in sorted(runes.items()):
        groups[n] = 0
        for key in "$[]":
            text = r.get(key, "")
            lengths.append((words(GROUP.sub("", text)), f"{key}{n}"))
            for sel, _ in GROUP.findall(text):
                if sel in ("@", "!"):
                    continue
                groups[n] += 1
                for other in sel.split():
                    pairs.add(tuple(sorted((n, int(other)))))
    counts = [w for w, _ in lengths]
    print(f"words per text without groups: min {min(counts)} ({min(lengths)[1]}), "
          f"median {statistics.median(counts)}, max {max(counts)} ({max(lengths)[1]})")
    outside = [f"{k} {w}" for w, k in sorted(lengths) if not 60 <= w <= 150]
    if outside:
        print("outside 60..150:", ", ".join(outside))
    print("combination groups per rune:", " ".join(f"{n}:{g}" for n, g in groups.items()),
          f"(total {sum(groups.values())})")
    print("distinct pairings:", len(pairs))
    largest = max(load_spreads(templates), key=lambda s: len(s["kinds"]))
    rng = random.Random(1)
    totals, fired = [], []
    for _ in range(count):
        spread = rng.sample(range(25), len(largest["kinds"]))
        total = shots = 0
        for rune, kind in zip(spread, largest["kinds"]):
            upright = rng.random() < 0.5
            r = runes.get(rune, {})
            for key in ("$", "[" if upright else "]"):
                text = r.get(key, "")
                total += words(expand(text, spread, kind, names))
                shots += sum(1 for sel, _ in GROUP.findall(text)
                             if sel not in ("@", "!") and any(int(t) in spread for t in sel.split()
                                                              if t.lstrip("-").isdigit()))
        totals.append(total)
        fired.append(shots)
    print(f"whole readings of «{largest['name']}» ({len(largest['kinds'])} runes, {count} casts): "
          f"words min {min(totals)}, median {statistics.median(totals)}, max {max(totals)}; "
          f"combination groups fired median {statistics.median(fired)}")


if __name__ == "__main__":
    main(sys.argv[1:])
