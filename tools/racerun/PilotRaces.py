#!/usr/bin/env python3
"""Sums up a set of races of tools/racerun/PilotRaces.sh: per class, the best kart's top speed
as a share of the class speed, wall hits per kart per lap, and the finish spread (the last
finisher's time over the winner's, less 1, and the other finishers' mean time behind the winner),
over the computer karts that finished on their own.
   PilotRaces.py OUTDIR [all] [kart0]   (all: one line per race as well; kart0: leave out
                                         kart 0 rather than the player's kart 7)"""
import sys, glob, os, re, statistics as st
CLS = {0: 95.0, 1: 125.0, 2: 180.0}
out = sys.argv[1]; every = "all" in sys.argv[2:]
# The player's kart (kart number 7 in a single race: the game gives the local player the last
# kart), driven here by a computer pilot with the player's kart and level, is left out.
PLAYER = 0 if "kart0" in sys.argv[2:] else 7
rows = {0: [], 1: [], 2: []}
for f in sorted(glob.glob(os.path.join(out, '*.txt'))):
    m = re.match(r'(.+)-(\d)-(\d+)\.txt$', os.path.basename(f))
    if not m: continue
    stem, c, seed = m.group(1), int(m.group(2)), int(m.group(3))
    lines = open(f).read().splitlines()
    ents = []; walls = []
    inside = False
    for ln in lines:
        if ln.startswith('place'): inside = True; continue
        if inside:
            p = ln.split()
            if len(p) >= 8 and p[0].isdigit():
                # The pilot's name may hold spaces: the other columns are read from the right.
                p = p[:2] + [' '.join(p[2:-5])] + p[-5:]
                t = p[4]
                secs = None
                if t != '-':
                    mm, rest = t.split(':'); secs = int(mm) * 60 + float(rest)
                ents.append(dict(kart=int(p[1]), status=p[3], time=secs, top=float(p[6]), est=p[7]))
                continue
            inside = False
        if ln.startswith('wall hits:'): walls = [int(x) for x in ln.split(':')[1].split()]
    if not ents:
        print(f'{stem} {c} s{seed}: no classification'); continue
    pil = [(e, walls[i] if i < len(walls) else 0) for i, e in enumerate(ents) if e['kart'] != PLAYER]
    fin = [e for e, w in pil if e['status'] == 'finished' and e['est'] == 'no']
    bad = [e['kart'] for e, w in pil if not (e['status'] == 'finished' and e['est'] == 'no')]
    top = max(e['top'] for e in fin) / CLS[c] * 100 if fin else 0
    wl = [w / 3.0 for e, w in pil]
    times = sorted(e['time'] for e in fin)
    spread = (times[-1] / times[0] - 1) * 100 if len(times) > 1 else float('nan')
    # The mean time behind the winner over the other finishers: moves with every kart's incidents,
    # not only the last one's, so it tells small changes apart better than the spread does.
    behind = (st.mean(times[1:]) / times[0] - 1) * 100 if len(times) > 1 else float('nan')
    r = dict(stem=stem, seed=seed, top=top, wmean=st.mean(wl), wmax=max(wl), spread=spread, behind=behind, bad=bad)
    rows[c].append(r)
    if every:
        print(f'{stem:24s} {c} s{seed}: top {top:5.1f} %  walls/kart/lap {r["wmean"]:.2f} (max {r["wmax"]:.2f})  spread {spread:5.1f} %  {"not finished: " + str(bad) if bad else ""}')
for c, rs in rows.items():
    if not rs: continue
    tops = [r['top'] for r in rs]; sp = [r['spread'] for r in rs if r['spread'] == r['spread']]
    print(f'{["100cc","125cc","250cc"][c]}: {len(rs)} races; best top {min(tops):.0f}-{max(tops):.0f} % ({sum(t >= 90 for t in tops)}/{len(rs)} >= 90); '
          f'walls/kart/lap mean {st.mean(r["wmean"] for r in rs):.2f} (race max {max(r["wmean"] for r in rs):.2f}, one kart max {max(r["wmax"] for r in rs):.2f}, {sum(r["wmean"] <= 0.3 for r in rs)} <= 0.3); '
          f'spread median {st.median(sp):.0f} ({min(sp):.0f}-{max(sp):.0f}) %, mean {st.mean(sp):.1f} %, {sum(s <= 15 for s in sp)} <= 15 %; '
          f'behind the winner mean {st.mean(r["behind"] for r in rs if r["behind"] == r["behind"]):.1f} %; '
          f'races with a pilot not finished: {sum(1 for r in rs if r["bad"])}')
