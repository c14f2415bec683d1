#!/usr/bin/env bash
# compare_mechanisms.sh: each speed mechanism of the suite against the plain code it
# replaces, in one run: the same job with the mechanism and with VANTREL_PLAIN=<name>,
# alternately, whole processes, medians. Prints figures; asserts nothing. Not part of the
# test run. What each mechanism is and what it was measured to give: bench/MECHANISMS.md.
#
#   bench/compare_mechanisms.sh [BUILD_DIR]        (default: build)
#
#   lzw             the page writer's own LZW encoder, against libtiff's
#   memfd           the band buffer of the page image mapped from one memory file, against
#                   rows released with madvise and faulted in again
#   deflate-thread  page files deflated for the archive on a second thread while the next
#                   page is made, against the archive deflating every file itself
#                   (Tessaro --batch, samples/references/CMYK_1485.ref, 6 pages, 8-bit TIFF
#                   and DCS at DPI, default 600)
#
# Environment: RUNS (default 5), DPI (default 600).
# Needs python3.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 2
tessaro=$build/Tessaro/Tessaro
dpi=${DPI:-600}
if [ ! -x "$tessaro" ]; then echo "compare_mechanisms: $tessaro not found" >&2; exit 2; fi
work=$(mktemp -d /tmp/compare-mechanisms-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Runs "$@" $runs times with VANTREL_PLAIN unset and set to $1's mechanism, alternately,
# each in $work/out made empty; prints the medians of CPU seconds (user + system, from
# wait4 at microsecond resolution), wall seconds, minor page faults and peak resident MiB.
compare() {
  local mechanism=$1 runs=$2 label=$3
  shift 3
  python3 - "$mechanism" "$runs" "$label" "$work/out" "$@" <<'PY'
import os, shutil, statistics, subprocess, sys, time
name, runs, label, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
command = sys.argv[5:]
figures = {"with": [], "plain": []}
for _ in range(runs):
    for mode in ("with", "plain"):
        shutil.rmtree(out, ignore_errors=True)
        env = dict(os.environ)
        env.pop("VANTREL_PLAIN", None)
        if mode == "plain":
            env["VANTREL_PLAIN"] = name
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        figures[mode].append((usage.ru_utime + usage.ru_stime, wall, usage.ru_minflt, usage.ru_maxrss / 1024))
def medians(rows):
    return [statistics.median(r[k] for r in rows) for k in range(4)]
w, p = medians(figures["with"]), medians(figures["plain"])
ratio = lambda a, b: a / b if b else float("nan")
print("%-15s %-24s CPU %7.4f s plain %7.4f s (%4.2fx) | wall %7.4f s plain %7.4f s (%4.2fx) | faults %7d plain %7d"
      " | peak %6.1f MiB plain %6.1f MiB"
      % (name, label, w[0], p[0], ratio(p[0], w[0]), w[1], p[1], ratio(p[1], w[1]), w[2], p[2], w[3], p[3]))
PY
}

ref=$root/samples/references/CMYK_1485.ref
runs=${RUNS:-5}
echo "Mechanisms against plain code; medians of $runs alternating runs; x = plain / with"
batch=("$tessaro" --batch --reference "$ref" --instrument "Tintora Vestra 8mm" --dpi "$dpi" --out "$work/out" --overwrite)
compare lzw "$runs" "TIFF $dpi dpi" "${batch[@]}" --format tiff
compare memfd "$runs" "TIFF $dpi dpi" "${batch[@]}" --format tiff
compare deflate-thread "$runs" "TIFF $dpi dpi" "${batch[@]}" --format tiff
compare deflate-thread "$runs" "DCS $dpi dpi" "${batch[@]}" --format dcs

