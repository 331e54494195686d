#!/usr/bin/python3
"""Side by side in one run: our export against openpyxl writing the same two
styled sheets (50 history records, 10,000 favourites by default).

    /usr/bin/python3 bench/export_vs_openpyxl.py [--bench build/bench_export]
        [--favourites 10000] [--repetitions 5] [--min-ratio 10]

Both sides do the same work: write the history sheet alone, then the workbook
with both sheets (openpyxl saves, re-opens the file, appends the favourites
sheet and saves again). openpyxl's figure without the first save and the
re-opening is printed too. The two sides alternate, each repetition timing
one openpyxl export and one short run of the benchmark program, so that a
busy machine slows both alike. Exits 1 when our export is less than
--min-ratio times faster than openpyxl's two writes.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

HEADERS = ["Дата", "Модуль", "Описание", "Результат", "В избранном", "ID"]
KEYS = ["date", "module", "description", "result", None, "id"]
WIDTHS = dict(zip("ABCDEF", [20, 25, 40, 25, 15, 20]))


def add_sheet(ws, colour, records, mark):
    fill = PatternFill(start_color=colour, end_color=colour, fill_type="solid")
    for col, text in enumerate(HEADERS, 1):
        cell = ws.cell(row=1, column=col, value=text)
        cell.font = Font(bold=True, color="FFFFFF")
        cell.fill = fill
        cell.alignment = Alignment(horizontal="center")
    for row, rec in enumerate(records, 2):
        for col, key in enumerate(KEYS, 1):
            value = mark(rec) if key is None else rec.get(key, "")
            ws.cell(row=row, column=col, value=value)
    for letter, width in WIDTHS.items():
        ws.column_dimensions[letter].width = width


def openpyxl_export(history, favorites, path, two_writes):
    fav_ids = [f.get("id") for f in favorites]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "История расчётов"
    add_sheet(ws, "1976D2", history, lambda r: "Да" if r.get("id") in fav_ids else "Нет")
    if two_writes:
        wb.save(path)
        wb = openpyxl.load_workbook(path)
    add_sheet(wb.create_sheet("Избранное"), "FFA000", favorites, lambda r: "Да")
    wb.save(path)


def timed(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def our_export(bench, favourites):
    """Seconds per export, from one short run of the benchmark program."""
    run = subprocess.run(
        [bench, "--benchmark_filter=BM_export/%d$" % favourites, "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    result = json.loads(run.stdout)["benchmarks"][0]
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[result["time_unit"]]
    return result["real_time"] * unit


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench_export"))
    parser.add_argument("--favourites", type=int, default=10000)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-ratio", type=float, default=10.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        data_file = os.path.join(tmp, "records.json")
        subprocess.run([args.bench, "--write-records", data_file, str(args.favourites)],
                       check=True)
        with open(data_file, encoding="utf-8") as f:
            data = json.load(f)
        history, favorites = data["history"], data["favorites"]

        out = os.path.join(tmp, "openpyxl.xlsx")
        theirs, theirs_once, ours = [], [], []
        for _ in range(args.repetitions):
            theirs.append(timed(lambda: openpyxl_export(history, favorites, out, True)))
            ours.append(our_export(args.bench, args.favourites))
            theirs_once.append(timed(lambda: openpyxl_export(history, favorites, out, False)))
        theirs = statistics.median(theirs)
        theirs_once = statistics.median(theirs_once)
        ours = statistics.median(ours)

    ratio = theirs / ours
    print("records: %d history, %d favourites" % (len(history), len(favorites)))
    print("medians of %d alternating repetitions" % args.repetitions)
    print("export_to_excel, two writes: %7.1f ms" % (ours * 1e3))
    print("openpyxl, two writes:        %7.1f ms  ratio %.1f (required: %.0f)"
          % (theirs * 1e3, ratio, args.min_ratio))
    print("openpyxl, one save:          %7.1f ms  ratio %.1f" % (theirs_once * 1e3, theirs_once / ours))
    return 0 if ratio >= args.min_ratio else 1


if __name__ == "__main__":
    sys.exit(main())
