# python3's json module on the same favourites files as bench_store:
# the best of several json.load and json.dump(..., ensure_ascii=False,
# indent=2) runs per file, printed as JSON (seconds).
import json, sys, time, os

def best(f, n):
    t = float('inf')
    for _ in range(n):
        start = time.perf_counter()
        f()
        t = min(t, time.perf_counter() - start)
    return t

folder = sys.argv[1]
out = {'load': {}, 'dump': {}}
for size in (1000, 10000, 100000):
    path = os.path.join(folder, 'favorites_%d.json' % size)
    reps = 5 if size < 100000 else 2
    def load():
        with open(path, encoding='utf-8') as f:
            json.load(f)
    out['load'][size] = best(load, reps)
    with open(path, encoding='utf-8') as f:
        data = json.load(f)
    target = os.path.join(folder, 'python_out.json')
    def dump():
        with open(target, 'w', encoding='utf-8') as f:
            json.dump(data, f, ensure_ascii=False, indent=2)
    out['dump'][size] = best(dump, reps)
print(json.dumps(out))
