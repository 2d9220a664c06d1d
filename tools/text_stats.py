#!/usr/bin/env python3
"""Counts in the rune texts of a values source (UTF-8): words per text without its groups,
groups per rune, the distinct pairs of runes that the combination groups name, and the length
of whole readings of the largest spread, expanded the way the program expands them, with and
without the opening overview that the program composes from the `;*` texts, and how often a
reading holds a pair text that its partner's own text, as it lies, contradicts.

A rune in a group's list is either a plain number (the rune lying either way), "^N" (rune N lying
upright) or "_N" (rune N lying reversed).

Usage: tools/text_stats.py [values.txt] [templates.txt] [--readings N] [--show SPREAD [--seed N]]
--show prints a whole reading of the named spread in its reading order, the cast of 500 (drawn
from --seed) in which most groups fire."""
import random
import re
import statistics
import sys

GROUP = re.compile(r"\{([^:{}]*):([^}]*)\}")
WORD = re.compile(r"[0-9A-Za-zА-Яа-яЁё]+(?:[-’'][0-9A-Za-zА-Яа-яЁё]+)*")
RTF = re.compile(r"\\[a-z]+-?\d* ?")


# Pair texts that say the opposite of their partner's own text when the partner lies the other
# way: (the text's key, the partner, how the partner lies when they clash, and for a pair whose
# partner contradicts it either way, the words that clash). A promise in an upright text clashes
# with its partner reversed; a warning in a reversed text, with its partner upright. A pair text
# that no longer names that partner, names it only lying the right way, or no longer says the
# clashing words, never clashes.
CLASHES = [
    ("[0", 7, False), ("[1", 18, False), ("[2", 9, False), ("[3", 19, False), ("[4", 14, False),
    ("[5", 24, False), ("[6", 11, False), ("[7", 16, False), ("[8", 2, False), ("[9", 16, False),
    ("[10", 12, False), ("[11", 20, False), ("[12", 1, False), ("[13", 2, False), ("[14", 16, False),
    ("[15", 19, False), ("[16", 1, False), ("[18", 4, False), ("[19", 20, False), ("[20", 5, False),
    ("[21", 12, False), ("[22", 19, False), ("[24", 8, False, "беда пройдёт стороной"), ("[24", 8, True, "беда пройдёт стороной"),
    ("]12", 22, True), ("]9", 22, True), ("]4", 24, True), ("]13", 17, True), ("]6", 17, True),
    ("]11", 22, True), ("]24", 0, True),
]


def selector(sel):
    """The runes a group's list names, each with the way it must lie (None: either way)."""
    out = []
    for token in sel.split():
        mark, digits = (token[0], token[1:]) if token[:1] in "^_" else ("", token)
        if digits.isdigit() and int(digits) <= 24:
            out.append((int(digits), {"^": True, "_": False}.get(mark)))
    return out


def matched(sel, lies):
    """The listed runes lying in the spread as the list asks; lies maps a rune to upright."""
    return [n for n, want in selector(sel) if n in lies and (want is None or lies[n] == want)]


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


def load_overview(path):
    """The overview texts: the `;*key=text` lines."""
    texts = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(";*") and "=" in line:
            key, value = line[2:].split("=", 1)
            texts[key] = value
    return texts


# The runes whose reversal cannot be seen (the same sign after a half-turn, and the blank rune):
# the overview does not count them as reversed.
LOOK_ALIKE = {3, 5, 7, 8, 9, 10, 11, 15, 19, 23}


def keyword(text):
    """The bold word that opens a rune text, as the overview's place line gives it."""
    if not text.startswith("\\b ") or "\\b0" not in text[3:]:
        return ""
    word = text[3:text.index("\\b0", 3)].strip(" ").rstrip(". ")
    return word[:1].lower() + word[1:]


def number_text(count, texts):
    spelled = texts.get("числа", "").split("|") if texts.get("числа") else []
    return spelled[count - 1] if 0 < count <= len(spelled) and spelled[count - 1] else str(count)


def number_form(count):
    if count % 10 == 1 and count % 100 != 11:
        return 1
    if 2 <= count % 10 <= 4 and not 12 <= count % 100 <= 14:
        return 2
    return 5


def reading_order(tpl, count):
    order = tpl["order"]
    return order if count == len(tpl["kinds"]) and sorted(order) == list(range(count)) else list(range(count))


def place_name(meaning):
    return meaning.split(" — ", 1)[0]


def listed(entry):
    """The runes and the text of a "runes:text" overview entry."""
    if ":" not in entry:
        return [], ""
    runes, text = entry.split(":", 1)
    return [n for n, _ in selector(runes)], text


def overview(texts, cast, lies, tpl, runes, names):
    """The overview as the program composes it: the heading, the sentences, then one line per
    place in reading order; empty when the knowledge has no heading for it."""
    heading = texts.get("заголовок", "")
    present = [r for r in cast if 0 <= r <= 24]
    if not heading or not present:
        return []
    sentences = [texts.get(f"всего.{number_form(len(present))}", "").replace("#", number_text(len(present), texts))]
    reversed_ = sum(1 for r, up in zip(cast, lies) if not up and r not in LOOK_ALIKE)
    sentences.append(texts.get("перевёрнуто", "").replace("#", number_text(reversed_, texts)) if reversed_
                     else texts.get("перевёрнуто.0", ""))
    aetts = [listed(texts.get(f"атт.{a}", "")) for a in (1, 2, 3)]
    if all(members for members, _ in aetts):
        counts = [sum(r in members for r in present) for members, _ in aetts]
        if counts.count(max(counts)) == 1 and max(counts) >= 2:
            sentences.append(aetts[counts.index(max(counts))][1])
        elif len(cast) >= 3:
            sentences.append(texts.get("атт.нет", ""))
    blank, blank_text = listed(texts.get("пустая", ""))
    if any(r in present for r in blank):
        sentences.append(blank_text)
    order = reading_order(tpl, len(cast))
    for kind, key in ((1, "испытание"), (2, "совет")):
        on = [names[cast[i]] + (f" ({place_name(tpl['meanings'][i])})" if i < len(tpl["meanings"]) else "")
              for i in order if 0 <= cast[i] <= 24 and tpl["kinds"][i] == kind]
        if texts.get(key) and on:
            joined = on[0] if len(on) == 1 else ", ".join(on[:-1]) + " и " + on[-1]
            sentences.append(texts[key].replace("%", joined))
    lines = []
    for i in order:
        if not 0 <= cast[i] <= 24:
            continue
        place = place_name(tpl["meanings"][i]) if i < len(tpl["meanings"]) else ""
        line = f"{place} — {names[cast[i]]}" if place else names[cast[i]]
        word = keyword(runes[cast[i]].get("[" if lies[i] else "]", ""))
        lines.append(f"{line}: {word}" if word else line)
    return [heading, " ".join(s for s in sentences if s)] + lines


def load_spreads(path):
    spreads, cur, state = [], None, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line[0] == ";":
            continue
        if line[0] == ":":
            cur = {"name": line[1:], "kinds": [], "rows": 0, "read": 0, "meanings": [], "order": []}
            spreads.append(cur)
            state = "size"
        elif state == "size":
            fields = line.split()
            cur["rows"] = int(fields[1])
            if len(fields) > 2 and fields[2] == "порядок":
                cur["order"] = [int(f) - 1 for f in fields[3:] if f.isdigit()]
            state = "grid"
        elif state == "grid":
            cur["kinds"] += [{"x": 0, "@": 1, "!": 2}[c] for c in line if c in "x@!"]
            cur["read"] += 1
            if cur["read"] == cur["rows"]:
                state = "meanings"
        elif state == "meanings":
            cur["meanings"].append(line)
    return spreads


def expand(text, lies, kind, names):
    def group(m):
        sel, body = m.group(1), m.group(2)
        if sel == "@":
            return body if kind == 1 else ""
        if sel == "!":
            return body if kind == 2 else ""
        present = matched(sel, lies)
        if not present:
            return ""
        joined = names[present[0]] if len(present) == 1 else \
            ", ".join(names[n] for n in present[:-1]) + " и " + names[present[-1]]
        return body.replace("%", joined)
    return GROUP.sub(group, text)


def fired_groups(text, lies, kind):
    count = 0
    for sel, _ in GROUP.findall(text):
        if sel == "@":
            count += kind == 1
        elif sel == "!":
            count += kind == 2
        else:
            count += bool(matched(sel, lies))
    return count


def clashes(runes, lies):
    """The clashing pair texts that fire in a spread. A group that names the partner lying the
    clashing way was written for it, so only a group naming the partner either way can clash."""
    found = []
    for key, partner, partner_upright, *words_that_clash in CLASHES:
        rune = int(key[1:])
        if rune not in lies or partner not in lies or lies[rune] != (key[0] == "[") \
                or lies[partner] != partner_upright:
            continue
        text = runes.get(rune, {}).get(key[0], "")
        if any((partner, None) in selector(sel) and all(w in body for w in words_that_clash)
               for sel, body in GROUP.findall(text) if sel not in ("@", "!")):
            found.append(key)
    return found


def show(spread_name, values, runes, templates, names, seed):
    tpl = next(s for s in load_spreads(templates) if s["name"] == spread_name)
    meanings = tpl["meanings"]
    rng = random.Random(seed)
    best = None
    for _ in range(500):
        cast = rng.sample(range(25), len(tpl["kinds"]))
        lies = [rng.random() < 0.5 for _ in cast]
        how = dict(zip(cast, lies))
        score = sum(fired_groups(runes[r].get(k, ""), how, kind)
                    for r, up, kind in zip(cast, lies, tpl["kinds"]) for k in ("$", "[" if up else "]"))
        if best is None or score > best[0]:
            best = (score, cast, lies)
    score, cast, lies = best
    lying = dict(zip(cast, lies))
    print(f"== {spread_name}: {score} groups fire")
    composed = overview(load_overview(values), cast, lies, tpl, runes, names)
    if composed:
        print(f"\n{composed[0]}\n  {composed[1]}")
        print("".join(f"\n  {line}" for line in composed[2:]))
    order = tpl["order"] if sorted(tpl["order"]) == list(range(len(cast))) else range(len(cast))
    for place, i in enumerate(order):
        r, up, kind = cast[i], lies[i], tpl["kinds"][i]
        how = "прямая" if up else "перевёрнутая"
        print(f"\n{place + 1}. {meanings[i]}: — {names[r]}, {how}")
        print("  " + expand(runes[r].get("$", ""), lying, kind, names))
        print("  " + RTF.sub("", expand(runes[r].get("[" if up else "]", ""), lying, kind, names)))


def main(argv):
    files = [a for i, a in enumerate(argv) if not a.startswith("--") and (i == 0 or not argv[i - 1].startswith("--"))]
    values = files[0] if files else "resources/knowledge/values.txt"
    templates = files[1] if len(files) > 1 else "resources/knowledge/templates.txt"
    count = int(argv[argv.index("--readings") + 1]) if "--readings" in argv else 2000
    runes = load_values(values)
    names = {n: r.get("!", "") for n, r in runes.items()}
    if "--show" in argv:
        seed = int(argv[argv.index("--seed") + 1]) if "--seed" in argv else 1
        show(argv[argv.index("--show") + 1], values, runes, templates, names, seed)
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
                for other, _ in selector(sel):
                    pairs.add(tuple(sorted((n, other))))
    counts = [w for w, _ in lengths]
    print(f"words per text without groups: min {min(counts)} ({min(lengths)[1]}), "
          f"median {statistics.median(counts)}, max {max(counts)} ({max(lengths)[1]})")
    outside = [f"{k} {w}" for w, k in sorted(lengths) if not 60 <= w <= 150]
    if outside:
        print("outside 60..150:", ", ".join(outside))
    print("combination groups per rune:", " ".join(f"{n}:{g}" for n, g in groups.items()),
          f"(total {sum(groups.values())})")
    print("distinct pairings:", len(pairs))
    forms = {"either": 0, "upright": 0, "reversed": 0, "mixed": 0}
    for r in runes.values():
        for key in "$[]":
            for sel, _ in GROUP.findall(r.get(key, "")):
                if sel in ("@", "!"):
                    continue
                ways = {want for _, want in selector(sel)}
                forms["mixed" if len(ways) > 1 else {None: "either", True: "upright", False: "reversed"}[ways.pop()]] += 1
    print("pair groups by form:", ", ".join(f"{k} {v}" for k, v in forms.items()))
    largest = max(load_spreads(templates), key=lambda s: len(s["kinds"]))
    rng = random.Random(1)
    texts = load_overview(values)
    totals, overviews, fired, clashing = [], [], [], 0
    for _ in range(count):
        spread = rng.sample(range(25), len(largest["kinds"]))
        lies = {rune: rng.random() < 0.5 for rune in spread}
        overviews.append(sum(words(part) for part in
                             overview(texts, spread, [lies[r] for r in spread], largest, runes, names)))
        total = shots = 0
        for rune, kind in zip(spread, largest["kinds"]):
            r = runes.get(rune, {})
            for key in ("$", "[" if lies[rune] else "]"):
                text = r.get(key, "")
                total += words(expand(text, lies, kind, names))
                shots += sum(1 for sel, _ in GROUP.findall(text)
                             if sel not in ("@", "!") and matched(sel, lies))
        totals.append(total)
        fired.append(shots)
        clashing += bool(clashes(runes, lies))
    whole = [t + o for t, o in zip(totals, overviews)]
    print(f"whole readings of «{largest['name']}» ({len(largest['kinds'])} runes, {count} casts): "
          f"combination groups fired median {statistics.median(fired)}; "
          f"readings with a clashing pair text {100 * clashing / count:.1f} %")
    for label, figures in (("without the overview", totals), ("the overview alone", overviews),
                           ("with the overview", whole)):
        print(f"  words {label}: min {min(figures)}, median {statistics.median(figures)}, max {max(figures)}")


if __name__ == "__main__":
    main(sys.argv[1:])
