#!/bin/sh
# What the colour emoji cost where the user waits: the main page to its first
# frame and the history window (fill with paint, opening to the first frame),
# with the bundled emoji font against the same with every colour font hidden
# from fontconfig (the toolkit's floor for emoji-laden text). The two kinds of
# run alternate; each figure is the median of the runs' medians. Target: each
# at most 1.5 times the hidden-font figure. Start-up: bench/startup_runner.
# Usage: bench/emoji_cost.sh [build folder] [rounds]   (default: build, 3)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/no-colour-fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">${FONTCONFIG_FILE:-fonts.conf}</include>
  <selectfont><rejectfont><pattern>
    <patelt name="color"><bool>true</bool></patelt>
  </pattern></rejectfont></selectfont>
</fontconfig>
CONF

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for round in $(seq "$rounds"); do
  for mode in emoji hidden; do
    if [ "$mode" = hidden ]; then fc="$work/no-colour-fonts.conf"; else fc="${FONTCONFIG_FILE:-}"; fi
    for bench in main_page history_window; do
      case $bench in
        main_page) filter='BM_main_page_(build|first_frame|to_first_paint)$' ;;
        history_window) filter='BM_(load_history|load_history_and_paint|open_window)/50(/0)?$' ;;
      esac
      FONTCONFIG_FILE=$fc "$build/bench_$bench" --benchmark_filter="$filter" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$work/${bench}_${mode}_$round.json" 2>/dev/null
    done
  done
done

"$python" - "$work" "$rounds" <<'PY'
import json, os, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
figures = {}
for bench in ('main_page', 'history_window'):
    for mode in ('emoji', 'hidden'):
        for r in range(1, rounds + 1):
            for b in json.load(open(os.path.join(work, '%s_%s_%d.json' % (bench, mode, r))))['benchmarks']:
                if b.get('aggregate_name') == 'median':
                    figures.setdefault((b['run_name'], mode), []).append(b['real_time'])
names = sorted({name for name, _ in figures}, key=lambda n: (not n.startswith('BM_main'), n))
print('%-34s %12s %12s %8s' % ('ms, median of %d runs' % rounds, 'emoji font', 'hidden', 'ratio'))
for name in names:
    e = statistics.median(figures[(name, 'emoji')])
    h = statistics.median(figures[(name, 'hidden')])
    print('%-34s %12.2f %12.2f %8.2f' % (name, e, h, e / h))
def ratio(name):
    return statistics.median(figures[(name, 'emoji')]) / statistics.median(figures[(name, 'hidden')])
print()
print('main page to its first frame against the colour font hidden: %.2f (target <= 1.5)'
      % ratio('BM_main_page_to_first_paint'))
print('history window, fill and paint: %.2f; opening to the first frame: %.2f (target <= 1.5)'
      % (ratio('BM_load_history_and_paint/50'), ratio('BM_open_window/50')))
PY
