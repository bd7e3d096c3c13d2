"""ezdxf reading the benchmark's file: prints JSON {ms, cpuMs, entities, maxRssMiB}."""
import json
import resource
import sys
import time

import ezdxf

t0 = time.perf_counter()
c0 = time.process_time()
doc = ezdxf.readfile(sys.argv[1])
n = len(doc.modelspace())
ms = (time.perf_counter() - t0) * 1000
cpu_ms = (time.process_time() - c0) * 1000
print(json.dumps({"ms": ms, "cpuMs": cpu_ms, "entities": n, "maxRssMiB": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024}))
