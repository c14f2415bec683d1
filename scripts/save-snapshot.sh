#!/usr/bin/env bash
# Saves a target of every sample reference with "Tessaro --batch" (8- and 16-bit TIFF, DCS,
# PDF, and a DOC target) with SOURCE_DATE_EPOCH set, and records the files and the printed text
# in a folder, so two builds (or two runs) can be compared byte for byte:
#   scripts/save-snapshot.sh TESSARO_BINARY SNAPSHOT_DIR
#   diff -r SNAPSHOT_A SNAPSHOT_B        # no output: identical saves
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TESSARO_BINARY SNAPSHOT_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
tessaro=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
snapshot=$2
rm -rf "$snapshot"
mkdir -p "$snapshot"
snapshot=$(cd "$snapshot" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export TZ=UTC

run() { # name, options...
  local name=$1; shift
  local out=$work/$name
  local status=0
  (cd "$root" && "$tessaro" --batch --out "$out" "$@") >"$snapshot/$name.txt" 2>&1 || status=$?
  echo "exit $status" >>"$snapshot/$name.txt"
  # The run's own folder is the one part of the text that differs between runs.
  sed -i -e "s|$out|<out>|g" -e "s|$root|<root>|g" "$snapshot/$name.txt"
  if [ -d "$out" ]; then
    (cd "$out" && find . -type f ! -path './Log/*' ! -name '*.ini' | sort | while read -r f; do
       mkdir -p "$snapshot/$name/$(dirname "$f")"
       cp "$f" "$snapshot/$name/$f"
     done)
  fi
}

for ref in "$root"/samples/references/*; do
  base=$(basename "$ref")
  base=${base%.*}_${ref##*.}
  rel=samples/references/$(basename "$ref")
  run "${base}_tiff" --reference "$rel" --format tiff --dpi 150
  run "${base}_tiff16" --reference "$rel" --format tiff16 --dpi 100
  run "${base}_dcs" --reference "$rel" --format dcs --dpi 100
  run "${base}_pdf" --reference "$rel" --format pdf --dpi 100
done
run CMYK_1485_doc --reference samples/references/CMYK_1485.ref --module doc --format tiff --dpi 100 \
  --instrument "Tintora Vestra 8mm" --paper A4 --target-name DocTarget
run RGB_216_advanced --reference samples/references/RGB_216.ref --mode advanced --format tiff --dpi 100 \
  --order column --flip-horizontal --left-header off --borders 20,20,20,20 --patch-size 8x8
run CMYK_1485_textile --reference samples/references/CMYK_1485.ref --mode advanced --format tiff --dpi 150 \
  --instrument "Tintora Vestra zq (textile)"
echo "snapshot in $snapshot: $(find "$snapshot" -type f | wc -l) files"
