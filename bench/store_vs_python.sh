#!/bin/sh
# The favourites store against python3's json module, on the same files, in
# one run: prints the figures and the ratios, median against median, each
# load timed with freeing what it read.
# Usage: bench/store_vs_python.sh [build folder] (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench_store" --write-data="$work" >/dev/null
"$build/bench_store" --benchmark_format=json --benchmark_report_aggregates_only=true >"$work/cpp.json" 2>/dev/null
"$python" "$root/bench/store_python.py" "$work" >"$work/python.json"

"$python" - "$work" <<'PY'
import json, sys, os
work = sys.argv[1]
cpp = {}
paired = {}  # parse / bare pass, the two timed in turns
for b in json.load(open(os.path.join(work, 'cpp.json')))['benchmarks']:
    if b.get('aggregate_name') != 'median':
        continue
    name, size = b['run_name'].split('/')[:2]
    cpp[(name, int(size))] = b['real_time'] / 1000.0  # ms → s
    if 'ratio' in b:
        paired[(name, int(size))] = b['ratio']
py = json.load(open(os.path.join(work, 'python.json')))
sizes = (1000, 10000, 100000)
print('%-8s %10s %10s %10s %10s %10s %10s %10s' % ('records', 'MB', 'save', 'py dump', 'load', 'py load',
                                                  'parse', 'bare SAX'))
for n in sizes:
    mb = os.path.getsize(os.path.join(work, 'favorites_%d.json' % n)) / 1e6
    print('%-8d %10.1f %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms' % (
        n, mb, cpp[('BM_SaveFavorites', n)] * 1e3, py['dump'][str(n)] * 1e3, cpp[('BM_LoadFavorites', n)] * 1e3,
        py['load'][str(n)] * 1e3, cpp[('BM_Parse', n)] * 1e3, cpp[('BM_BareSax', n)] * 1e3))
print()
for n in sizes:
    print('%6d records: save %.1fx faster than json.dump (goal >= 5), load %.1fx faster than json.load (goal > 1), '
          'parse %.2fx a bare SAX pass (goal <= 2)' % (
              n, py['dump'][str(n)] / cpp[('BM_SaveFavorites', n)], py['load'][str(n)] / cpp[('BM_LoadFavorites', n)],
              cpp[('BM_Parse', n)] / cpp[('BM_BareSax', n)]))
if all(('BM_ReadList', n) in cpp for n in sizes):
    for n in sizes:
        print('%6d records: the list reader in pieces %.1fms, %.2fx a bare SAX pass (goal <= 2)' % (
            n, cpp[('BM_ReadList', n)] * 1e3, cpp[('BM_ReadList', n)] / cpp[('BM_BareSax', n)]))
if all(('BM_ParseToBareSax', n) in paired for n in sizes):
    for n in sizes:
        print('%6d records: parse and bare SAX pass timed in turns: %.2fx (goal <= 2)' % (
            n, paired[('BM_ParseToBareSax', n)]))
print()
for name in ('BM_SaveFavorites', 'BM_LoadFavorites', 'BM_Parse'):
    per = ['%.2f us' % (cpp[(name, n)] / n * 1e6) for n in sizes]
    print('%-17s per record at 1k / 10k / 100k: %s' % (name, ' / '.join(per)))
PY
