#!/usr/bin/env bash
# compare_peers.sh: the suite's tools against their public peers from ArgyllCMS, run
# alternately on the same input, whole processes, medians of several runs. Prints figures;
# asserts nothing. Not part of the test run.
#
#   bench/compare_peers.sh [BUILD_DIR]        (default: build)
#
#   Pages   Tessaro --batch on samples/references/CMYK_1485.ref (1485 CMYK patches, A4,
#           8-bit TIFF, "Tintora Vestra 8mm") against printtarg on a 1485-patch CMYK .ti1
#           made by targen (i1 Pro strips, A4, 8-bit TIFF), at 300, 600 and 1200 dpi:
#           CPU seconds per page (user + system, GNU time), wall seconds per page (Tessaro
#           uses a second core) and peak resident memory.
#   Report  docreport on the failing QUORVANE_DOC sample (samples/DOC, 208 patches)
#           against colverify -k on the same DOC reference Lab and measured Lab, converted
#           to .ti3 here: CPU milliseconds per run and both tools' average and peak
#           CIEDE2000. Beside them, when built, report_floor: the same files parsed by the
#           libraries the report reads them with (lcms2 IT8, tinyxml2) and nothing else,
#           the least CPU any report under these formats can take.
#   Road    docreport --reference --measurement on a print measured outside the Tintora road
#           against colverify -k on the same pair: targen charts of 208 and 8,000 CMYK
#           patches, fakeread through Ghostscript's CMYK profile once exactly (the reference)
#           and once with noise (the measurement); CPU milliseconds per run (medians), both
#           tools' average and peak CIEDE2000 and peak memory.
#
# Environment: PARTS (default "pages report road"; the parts to run), PAGE_RUNS (default 3),
# REPORT_RUNS (default 31), DPIS (default "300 600 1200").
# Needs the Debian packages argyll (targen, printtarg, colverify), time (/usr/bin/time) and
# python3 (per-process CPU at microsecond resolution through wait4; GNU time prints only
# hundredths of a second, too coarse for a run of a few milliseconds). Missing tools are
# named with the package to install and the part that needs them is skipped.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 2
page_runs=${PAGE_RUNS:-3}
report_runs=${REPORT_RUNS:-31}
dpis=${DPIS:-300 600 1200}
parts=${PARTS:-pages report road}
tessaro=$build/Tessaro/Tessaro
docreport=$build/docreport/docreport
floor=$build/bench/report_floor
gnutime=/usr/bin/time

missing() { echo "compare_peers: $1 not found (install: $2); $3 skipped." >&2; }
have() { command -v "$1" >/dev/null 2>&1; }

work=$(mktemp -d /tmp/compare-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs "$@" under GNU time; appends "cpu_seconds peak_kib wall_seconds" to the file $timing.
timed() {
  "$gnutime" -f "%U %S %M %e" -o "$work/time.out" "$@" >"$work/run.out" 2>"$work/run.err"
  local rc=$?
  awk '{ printf "%.3f %d %.3f\n", $1 + $2, $3, $4 }' "$work/time.out" >>"$timing"
  return $rc
}

pages() {
  if [ ! -x "$tessaro" ]; then missing "$tessaro" "cmake --build $build --target Tessaro" "pages"; return; fi
  for tool in targen printtarg; do
    if ! have $tool; then missing $tool argyll "pages"; return; fi
  done
  if [ ! -x "$gnutime" ]; then missing "$gnutime" time "pages"; return; fi

  local ref=$root/samples/references/CMYK_1485.ref
  local patches
  patches=$(awk '$1 == "NUMBER_OF_SETS" { print $2; exit }' "$ref")
  mkdir -p "$work/argyll"
  (cd "$work/argyll" && targen -v0 -d4 -f"$patches" chart >/dev/null) || { echo "targen failed" >&2; return; }
  echo "Pages: $patches CMYK patches, A4, 8-bit TIFF; medians of $page_runs alternating runs"
  printf "%6s | %-38s | %-38s | %s\n" dpi "Tessaro --batch" "printtarg" "Tessaro / printtarg"
  printf "%6s | %-38s | %-38s | %s\n" "" "pages  CPU s/page  wall s/page  peak MiB" "pages  CPU s/page  wall s/page  peak MiB" \
    "CPU/page  wall/page  peak memory"
  for dpi in $dpis; do
    local tt=$work/tessaro.$dpi pt=$work/printtarg.$dpi tp=0 pp=0
    : >"$tt"; : >"$pt"
    for ((run = 0; run < page_runs; ++run)); do
      timing=$tt
      QT_QPA_PLATFORM=offscreen timed "$tessaro" --batch --reference "$ref" --instrument "Tintora Vestra 8mm" \
        --paper A4 --target-name CMYK_$patches --target-version 1.0 --format tiff --dpi "$dpi" --module chart \
        --out "$work/app" --overwrite || { echo "Tessaro failed at $dpi dpi:" >&2; cat "$work/run.err" >&2; return; }
      tp=$(grep -c '_P[0-9]*\.tiff (' "$work/run.out")
      rm -rf "$work/app"
      timing=$pt
      rm -f "$work/argyll"/chart*.tif
      (cd "$work/argyll" && timed printtarg -v0 -ii1 -t"$dpi" -pA4 chart) ||
        { echo "printtarg failed at $dpi dpi:" >&2; cat "$work/run.err" >&2; return; }
      pp=$(ls "$work/argyll"/chart*.tif | wc -l)
    done
    local tc tm tw pc pm pw
    tc=$(awk -v n="$tp" '{ print $1 / n }' "$tt" | median)
    tm=$(awk '{ print $2 / 1024 }' "$tt" | median)
    tw=$(awk -v n="$tp" '{ print $3 / n }' "$tt" | median)
    pc=$(awk -v n="$pp" '{ print $1 / n }' "$pt" | median)
    pm=$(awk '{ print $2 / 1024 }' "$pt" | median)
    pw=$(awk -v n="$pp" '{ print $3 / n }' "$pt" | median)
    printf "%6s | %5d  %10.3f  %11.3f  %8.1f | %5d  %10.3f  %11.3f  %8.1f | %7.2fx  %8.2fx  %10.2fx\n" \
      "$dpi" "$tp" "$tc" "$tw" "$tm" "$pp" "$pc" "$pw" "$pm" \
      "$(awk -v a="$tc" -v b="$pc" 'BEGIN { print a / b }')" "$(awk -v a="$tw" -v b="$pw" 'BEGIN { print a / b }')" \
      "$(awk -v a="$tm" -v b="$pm" 'BEGIN { print a / b }')"
  done
}

# CGATS .ti3 of the Lab of a reference (.ref: SAMPLE_NAME and LAB_* columns) or of a CxF3
# measurement (cc:Object Name and its cc:ColorCIELab), keyed by patch name.
ti3_header() {
  printf 'CTI3\n\nDESCRIPTOR "%s"\nORIGINATOR "compare_peers.sh"\nDEVICE_CLASS "OUTPUT"\nCOLOR_REP "LAB"\n\n' "$1"
  printf 'NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n\n'
}
ref_to_ti3() {
  ti3_header reference
  awk -F'\t' '
    /^BEGIN_DATA_FORMAT/ { fmt = 1; next }
    fmt { sub(/^ +/, ""); for (i = 1; i <= NF; ++i) col[$i] = i; fmt = 0; next }
    /^BEGIN_DATA$/ { data = 1; next }
    /^END_DATA$/ { data = 0; next }
    data { sub(/^ +/, ""); name = $col["SAMPLE_NAME"]; gsub(/"/, "", name)
           row[n++] = name " " $col["LAB_L"] " " $col["LAB_A"] " " $col["LAB_B"] }
    END { print "NUMBER_OF_SETS " n; print "BEGIN_DATA"; for (i = 0; i < n; ++i) print row[i]; print "END_DATA" }' "$1"
}
cxf_to_ti3() {
  ti3_header measurement
  awk '
    function value(tag,   v) { v = $0; sub(".*<cc:" tag ">", "", v); sub("</cc:" tag ">.*", "", v); return v }
    /<cc:Object / { name = $0; sub(/.* Name="/, "", name); sub(/".*/, "", name) }
    /<cc:L>/ { L = value("L") }
    /<cc:A>/ { A = value("A") }
    /<cc:B>/ { row[n++] = name " " L " " A " " value("B") }
    END { print "NUMBER_OF_SETS " n; print "BEGIN_DATA"; for (i = 0; i < n; ++i) print row[i]; print "END_DATA" }' "$1"
}

# CPU milliseconds per run (user + system through wait4), medians of RUNS alternating runs
# of each command; prints "name median min" lines.
spawn_cpu() {
  python3 - "$@" <<'PY'
import os, statistics, sys
runs = int(sys.argv[1])
commands = {}
for entry in sys.argv[2:]:
    name, _, argv = entry.partition("=")
    commands[name] = argv.split("\x1f")
cpu = {name: [] for name in commands}
quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
for _ in range(runs):
    for name, argv in commands.items():
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=quiet)
        _, status, usage = os.wait4(pid, 0)
        if status != 0:
            sys.exit("%s failed (status %d)" % (name, status))
        cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000.0)
for name, values in cpu.items():
    print(name, "%.2f" % statistics.median(values), "%.2f" % min(values))
PY
}

road() {
  if [ ! -x "$docreport" ]; then missing "$docreport" "cmake --build $build --target docreport" "road"; return; fi
  for tool in targen fakeread colverify python3; do
    if ! have $tool; then missing $tool argyll "road"; return; fi
  done
  local profile=/usr/share/color/icc/ghostscript/default_cmyk.icc
  if [ ! -f "$profile" ]; then missing "$profile" ghostscript "road"; return; fi
  echo
  echo "Road: docreport --reference ref.ti3 --measurement meas.ti3 against colverify -k; medians of $report_runs alternating runs"
  local n dir us=$'\x1f'
  for n in 208 8000; do
    dir=$work/road-$n
    mkdir -p "$dir"
    # 8,000 patches spread by targen's default would take minutes: random ones.
    (cd "$dir" && targen -v0 -d4 -f$n $([ $n -gt 1000 ] && echo -r) chart >/dev/null 2>&1 &&
      fakeread "$profile" chart >/dev/null && mv chart.ti3 ref.ti3 &&
      fakeread -R 2.0 "$profile" chart >/dev/null && mv chart.ti3 meas.ti3) ||
      { echo "  $n patches: the charts could not be made" >&2; continue; }
    local figures d c
    figures=$(cd "$dir" && spawn_cpu "$report_runs" \
      "docreport=$docreport${us}--reference${us}ref.ti3${us}--measurement${us}meas.ti3${us}--out${us}out" \
      "colverify=colverify${us}-k${us}ref.ti3${us}meas.ti3") || { echo "  $n patches: $figures" >&2; continue; }
    d=$(echo "$figures" | awk '$1 == "docreport" { print $2 " (min " $3 ")" }')
    c=$(echo "$figures" | awk '$1 == "colverify" { print $2 " (min " $3 ")" }')
    local ours theirs
    ours=$(sed -n 's|.*<AverageTotal[^>]*>\([^<]*\)<.*|\1|p; s|.*<MaximumTotal[^>]*>\([^<]*\)<.*|\1|p' "$dir/out/meas.xml" |
      head -n 2 | paste -sd' ')
    theirs=$(cd "$dir" && colverify -k ref.ti3 meas.ti3 2>/dev/null |
      sed -n 's/.*Total errors (CIEDE2000): *peak = \([0-9.]*\), avg = \([0-9.]*\).*/\2 \1/p')
    echo "  $n patches: CPU per run docreport $d ms, colverify $c ms, docreport / colverify" \
      "$(echo "$figures" | awk '{ v[$1] = $2 } END { printf "%.2fx", v["docreport"] / v["colverify"] }')"
    echo "    CIEDE2000 average / peak: docreport $(echo "$ours" | awk '{ print $1 " / " $2 }')," \
      "colverify $(echo "$theirs" | awk '{ printf "%.4f / %.4f", $1, $2 }')"
    if [ -x "$gnutime" ]; then
      timing=$work/road.mem; : >"$timing"
      (cd "$dir" && timed "$docreport" --reference ref.ti3 --measurement meas.ti3 --out out)
      (cd "$dir" && timed colverify -k ref.ti3 meas.ti3)
      echo "    Peak memory: docreport $(awk 'NR == 1 { printf "%.1f", $2 / 1024 }' "$timing") MiB," \
        "colverify $(awk 'NR == 2 { printf "%.1f", $2 / 1024 }' "$timing") MiB"
    fi
  done
}

report() {
  if [ ! -x "$docreport" ]; then missing "$docreport" "cmake --build $build --target docreport" "report"; return; fi
  if ! have colverify; then missing colverify argyll "report"; return; fi
  if ! have python3; then missing python3 python3 "report"; return; fi

  local doc=$root/samples/DOC job=$root/samples/DOC/Jobs/QuorvaneDOC_Fail.xml
  local measurement docref settings chartref
  measurement=$(sed -n 's/^OUTPUT_FILE \(.*\)\.cxf\r\{0,1\}$/\1/p' "$job" | head -n 1)
  docref=$(sed -n 's|.*<DOCReferenceFile>\(.*\)</DOCReferenceFile>.*|\1|p' "$job" | head -n 1)
  settings=$(sed -n 's|.*<DOCSettingsFile>\(.*\)</DOCSettingsFile>.*|\1|p' "$job" | head -n 1)
  chartref=$(sed -n 's/^CHART_REFERENCE \(.*\)\r\{0,1\}$/\1/p' "$job" | head -n 1)
  mkdir -p "$work/report"
  cp "$doc/$measurement.cxf" "$work/report/"
  local base=$work/report/$(basename "$measurement")
  ref_to_ti3 "$doc/$docref" >"$work/report/reference.ti3"
  cxf_to_ti3 "$doc/$measurement.cxf" >"$work/report/measured.ti3"
  local sets
  sets=$(awk '$1 == "NUMBER_OF_SETS" { print $2 }' "$work/report/reference.ti3")

  echo
  echo "Report: $(basename "$job") ($sets patches) against colverify -k; medians of $report_runs alternating runs"
  local floor_files=()
  if [ -x "$floor" ]; then
    floor_files=("$job" "$doc/$settings" "$base.cxf" "$doc/$docref" "$doc/$chartref")
  else
    missing "$floor" "cmake --build $build --target report_floor" "the report's floor"
  fi
  local us=$'\x1f' figures
  local commands=("docreport=$docreport${us}$job${us}$base${us}$doc"
                  "colverify=colverify${us}-k${us}$work/report/reference.ti3${us}$work/report/measured.ti3")
  if [ ${#floor_files[@]} -gt 0 ]; then
    commands+=("report_floor=$floor$(printf "${us}%s" "${floor_files[@]}")")
  fi
  figures=$(cd "$work/report" && spawn_cpu "$report_runs" "${commands[@]}") || { echo "  $figures" >&2; return; }
  echo "$figures" | awk '{ m[$1] = $2; n[$1] = $3 }
    END {
      printf "  CPU per run: docreport %.2f ms (min %.2f), colverify %.2f ms (min %.2f), docreport / colverify %.2fx\n",
        m["docreport"], n["docreport"], m["colverify"], n["colverify"], m["docreport"] / m["colverify"]
      if ("report_floor" in m)
        printf "  Parsers alone (report_floor: lcms2 IT8 and tinyxml2 on the same five files, no report): %.2f ms" \
               " (min %.2f), report_floor / colverify %.2fx, docreport / report_floor %.2fx\n",
          m["report_floor"], n["report_floor"], m["report_floor"] / m["colverify"], m["docreport"] / m["report_floor"]
    }'
  local ours theirs
  ours=$(sed -n 's|.*<AverageTotal[^>]*>\([^<]*\)<.*|\1|p; s|.*<MaximumTotal[^>]*>\([^<]*\)<.*|\1|p' "$base.xml" | head -n 2 | paste -sd' ')
  theirs=$(colverify -k "$work/report/reference.ti3" "$work/report/measured.ti3" 2>/dev/null |
    sed -n 's/.*Total errors (CIEDE2000): *peak = \([0-9.]*\), avg = \([0-9.]*\).*/\2 \1/p')
  echo "  CIEDE2000 average / peak: docreport $(echo "$ours" | awk '{ print $1 " / " $2 }')," \
       "colverify $(echo "$theirs" | awk '{ printf "%.4f / %.4f", $1, $2 }')"
  if [ -x "$gnutime" ]; then
    timing=$work/report.mem; : >"$timing"
    (cd "$work/report" && timed "$docreport" "$job" "$base" "$doc")
    (cd "$work/report" && timed colverify -k reference.ti3 measured.ti3)
    echo "  Peak memory: docreport $(awk 'NR == 1 { printf "%.1f", $2 / 1024 }' "$timing") MiB," \
         "colverify $(awk 'NR == 2 { printf "%.1f", $2 / 1024 }' "$timing") MiB"
  fi
}

for part in $parts; do
  case $part in
    pages | report | road) $part ;;
    *) echo "compare_peers: unknown part '$part' (pages, report, road)" >&2; exit 2 ;;
  esac
done
