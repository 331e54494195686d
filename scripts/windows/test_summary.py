#!/usr/bin/env python3
"""Sums up one CTest JUnit file of the Windows tests: every test program with
its outcome and QtTest totals, and every case it skipped with the reason
QtTest printed. Exits 1 when a test failed."""
import re
import sys
import xml.etree.ElementTree as ET

suite = ET.parse(sys.argv[1]).getroot()
passed, failed = [], []
skips = []
for case in suite.iter("testcase"):
    name = case.get("name")
    out = case.findtext("system-out") or ""
    bad = case.find("failure") is not None or case.find("error") is not None
    totals = re.findall(r"^Totals: (.*)$", out, re.M)
    (failed if bad else passed).append((name, totals[-1] if totals else ""))
    for m in re.finditer(r"^SKIP\s+:\s+(\S+?\(.*?\))\s+(.*)$", out, re.M):
        skips.append((m.group(1), m.group(2).strip()))

print(f"  ran {len(passed) + len(failed)} test programs: {len(passed)} passed, {len(failed)} failed")
for name, totals in failed:
    print(f"  FAILED  {name}  {totals}")
for case, why in sorted(set(skips)):
    print(f"  skipped {case} — {why}")
sys.exit(1 if failed else 0)
