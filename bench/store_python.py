# python3's json module on the same favourites files as bench_store:
# the median of several json.load and json.dump(..., ensure_ascii=False,
# indent=2) runs per file, as bench_store reports its own, printed as JSON
# (seconds). The loaded value is freed within each load's timing.
import json, statistics, sys, time, os

def median(f, n):
    times = []
    for _ in range(n):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return statistics.median(times)

folder = sys.argv[1]
out = {'load': {}, 'dump': {}}
for size in (1000, 10000, 100000):
    path = os.path.join(folder, 'favorites_%d.json' % size)
    reps = 7 if size < 100000 else 3
    def load():
        with open(path, encoding='utf-8') as f:
            json.load(f)
    out['load'][size] = median(load, reps)
    with open(path, encoding='utf-8') as f:
        data = json.load(f)
    target = os.path.join(folder, 'python_out.json')
    def dump():
        with open(target, 'w', encoding='utf-8') as f:
            json.dump(data, f, ensure_ascii=False, indent=2)
    out['dump'][size] = median(dump, reps)
print(json.dumps(out))
