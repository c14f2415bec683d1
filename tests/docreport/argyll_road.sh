#!/bin/sh
# The report on a print measured outside the Tintora road, against ArgyllCMS's own tools:
# targen makes a chart (or Tessaro saves a target, whose .ti1 describes it), fakeread
# "measures" it through a printer profile once exactly and once with noise, and docreport's
# CIEDE2000 statistics on the pair must be colverify -k's to print rounding. Then the same
# pair with its rows shuffled (paired by SAMPLE_ID), the exact pair against itself with a
# tolerance set (a verdict, and it passes), and a measurement of another chart with the
# same IDs (refused).
#   argyll_road.sh DOCREPORT WORK CMYK|RGB TOLERANCE_FOLDER [TESSARO REFERENCE]
# Exits 77 (skipped) without ArgyllCMS.
set -eu
docreport=$1
work=$2
space=$3
tolerances=$4
tessaro=${5:-}
source_reference=${6:-}
for tool in targen fakeread colverify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found (package argyll): skipped"; exit 77; }
done
case $space in
CMYK) inks=4 profile=/usr/share/color/icc/ghostscript/default_cmyk.icc ;;
RGB) inks=3 profile=/usr/share/color/icc/ghostscript/default_rgb.icc ;;
*) echo "unknown space $space"; exit 2 ;;
esac
[ -f "$profile" ] || { echo "$profile not found (package ghostscript): skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
# Text of element $2 in report $1.
element() { sed -n "s|.*<$2[^>]*>\([^<]*\)</$2>.*|\1|p" "$1" | head -n 1; }
attribute() { sed -n "s|.*<$2 [^>]*$3=\"\([^\"]*\)\".*|\1|p" "$1" | head -n 1; }
# The same to two decimals, |a - b| <= 0.01.
close() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.0100001) }'; }

# Ghostscript's RGB profile is a display profile, so fakeread writes DEVICE_CLASS "DISPLAY",
# which colverify evaluates relative to each file's own white; an RGB printer measured with
# chartread is class "OUTPUT", as here.
measure() {
    fakeread "$@" >/dev/null
    sed 's/^DEVICE_CLASS "DISPLAY"/DEVICE_CLASS "OUTPUT"/' "$(eval echo \${$#}).ti3" >measured.ti3
}
if [ -n "$tessaro" ]; then
    # The chart is a Tessaro target: its .ti1 beside the page files.
    QT_QPA_PLATFORM=offscreen "$tessaro" --batch --reference "$source_reference" --instrument "Tintora Vestra 8mm" \
        --paper A4 --target-name Road --target-version 1.0 --format tiff --dpi 30 --module chart --out tessaro \
        --overwrite >tessaro.out 2>&1 || [ $? -eq 3 ] || fail "Tessaro: $(cat tessaro.out)"
    [ -f tessaro/Chart/Targets/Road.ti1 ] || fail "Tessaro wrote no .ti1: $(ls tessaro/Chart/Targets)"
    cp tessaro/Chart/Targets/Road.ti1 chart.ti1
else
    targen -v0 -d$inks -f208 chart >/dev/null
fi
patches=$(sed -n 's/^NUMBER_OF_SETS *\([0-9]*\).*/\1/p' chart.ti1 | head -n 1)
measure "$profile" chart
mv measured.ti3 ref.ti3
measure -R 2.0 "$profile" chart
mv measured.ti3 meas.ti3

"$docreport" --html --reference ref.ti3 --measurement meas.ti3 --out out >run.out 2>run.err ||
    fail "docreport: $(cat run.err)"
report=out/meas.xml
[ -f out/meas.html ] || fail "no HTML page"
colverify -k ref.ti3 meas.ti3 >colverify.out
peak=$(sed -n 's/.*Total errors (CIEDE2000): *peak = \([0-9.]*\), avg = \([0-9.]*\).*/\1/p' colverify.out)
avg=$(sed -n 's/.*Total errors (CIEDE2000): *peak = \([0-9.]*\), avg = \([0-9.]*\).*/\2/p' colverify.out)
[ -n "$peak" ] && [ -n "$avg" ] || fail "colverify printed no CIEDE2000 totals: $(cat colverify.out)"
ours_avg=$(element $report AverageTotal)
ours_peak=$(element $report MaximumTotal)
echo "$space: docreport average $ours_avg peak $ours_peak; colverify -k average $avg peak $peak"
close "$ours_avg" "$avg" || fail "average CIEDE2000 $ours_avg, colverify $avg"
close "$ours_peak" "$peak" || fail "peak CIEDE2000 $ours_peak, colverify $peak"
[ "$(element $report GlobalPassed)" = "Not calculated" ] || fail "a verdict without a tolerance set"
[ "$(element $report ColorDistanceFormula)" = "Delta E 2000" ] || fail "formula $(element $report ColorDistanceFormula)"
[ "$(attribute $report MeasurementOrigin PairedBy)" = "SAMPLE_ID" ] || fail "not paired by SAMPLE_ID"
[ "$(attribute $report MeasurementOrigin Format)" = "ArgyllCMS CTI3" ] || fail "format not named"
[ "$(attribute $report MeasuredPatches Measured)" = "$patches" ] || fail "not every patch measured"

# Rows in another order: paired by SAMPLE_ID, the same statistics.
awk '/^BEGIN_DATA$/ { print; data = 1; next } /^END_DATA$/ { data = 0; for (i = k; i >= 1; --i) print rows[i]; print; next }
     data { rows[++k] = $0; next } { print }' meas.ti3 >shuffled.ti3
cmp -s meas.ti3 shuffled.ti3 && fail "the rows were not reordered"
"$docreport" --reference ref.ti3 --measurement shuffled.ti3 --out out >/dev/null 2>run.err || fail "shuffled: $(cat run.err)"
[ "$(element out/shuffled.xml AverageTotal)" = "$ours_avg" ] || fail "shuffled rows give another average"
[ "$(element out/shuffled.xml MaximumTotal)" = "$ours_peak" ] || fail "shuffled rows give another peak"

# The exact print against a tolerance set: a verdict, and it passes with no difference.
"$docreport" --reference ref.ti3 --measurement ref.ti3 --out exact --tolerances "$tolerances/QuorvaneDOC.xml" \
    >/dev/null 2>run.err || fail "exact: $(cat run.err)"
[ "$(element exact/ref.xml GlobalPassed)" = "Passed" ] || fail "the exact print: $(element exact/ref.xml GlobalPassed)"
[ "$(element exact/ref.xml AverageTotal)" = "0.00" ] || fail "the exact print differs: $(element exact/ref.xml AverageTotal)"
[ "$(element exact/ref.xml ReportType)" = "QUORVANE_DOC" ] || fail "report type $(element exact/ref.xml ReportType)"
if [ "$space" = CMYK ]; then
    "$docreport" --reference ref.ti3 --measurement meas.ti3 --out psd --tolerances "$tolerances/FograPSD2022.xml" \
        --report-type FOGRA_PSD_2022 >/dev/null 2>run.err || fail "FOGRA_PSD_2022: $(cat run.err)"
    verdict=$(element psd/meas.xml GlobalPassed)
    [ "$verdict" = "Passed" ] || [ "$verdict" = "Not Passed" ] || [ "$verdict" = "Passed , above average" ] ||
        fail "FOGRA_PSD_2022 verdict $verdict"
    [ "$(attribute psd/meas.xml FograPSD2022-MA-AverageTotal WithinTolerance)" != "Not calculated" ] ||
        fail "the Fogra PSD 2022 media-absolute group was not judged"
fi

# A measurement of another chart with the same IDs is refused, naming the first patch.
targen -v0 -d$inks -f$patches -r other >/dev/null
measure "$profile" other
mv measured.ti3 other.ti3
if "$docreport" --reference ref.ti3 --measurement other.ti3 --out other >/dev/null 2>run.err; then
    fail "another chart's measurement was evaluated"
fi
grep -q "does not pair with the reference" run.err || fail "refusal: $(cat run.err)"
grep -q "another chart" run.err || fail "refusal without its reason: $(cat run.err)"
[ ! -f other/other.xml ] || fail "a refused measurement left a report"
# Spectra alone, as a CGATS.17 export gives them (SPECTRAL_NM, per cent with
# SPECTRAL_NORM): their colour against ArgyllCMS's spec2cie on the same spectra (its SPEC_
# fields), D50 and 2 degrees both; the integrations differ a little (10 nm against 1 nm
# steps, 730 to 780 nm repeated).
if [ "$space" = CMYK ] && [ -z "$tessaro" ] && command -v spec2cie >/dev/null 2>&1; then
    awk 'BEGIN {
      printf "CTI3\n\nDEVICE_CLASS \"OUTPUT\"\nCOLOR_REP \"CMYK_XYZ\"\nSPECTRAL_BANDS \"36\"\n"
      printf "SPECTRAL_START_NM \"380.000000\"\nSPECTRAL_END_NM \"730.000000\"\nSPECTRAL_NORM \"100.000000\"\n\n"
      printf "NUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K"
      for (nm = 380; nm <= 730; nm += 10) printf " SPEC_%d", nm
      printf "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS 24\nBEGIN_DATA\n"
      for (p = 0; p < 24; ++p) {
        c = 400 + 13 * p; w = 8 + (p % 5) * 6; lo = 3 + (p % 4) * 4; hi = 90 - (p % 3) * 20
        printf "%d %d 0 0 0", p + 1, p * 4
        for (nm = 380; nm <= 730; nm += 10) {
          v = lo + (hi - lo) / (1 + exp(-(nm - c) / w)); if (p % 2) v = lo + hi - v
          printf " %.4f", v }
        printf "\n" }
      printf "END_DATA\n" }' >argyll-spectra.ti3
    spec2cie -n argyll-spectra.ti3 spec2cie.ti3 >/dev/null || fail "spec2cie"
    sed 's/SPEC_\([0-9][0-9]*\)/SPECTRAL_NM\1/g' argyll-spectra.ti3 >spectra.txt
    "$docreport" --reference spec2cie.ti3 --measurement spectra.txt --out spectra >/dev/null 2>run.err ||
        fail "spectra: $(cat run.err)"
    peak=$(element spectra/spectra.xml MaximumTotal)
    echo "spectra alone: peak CIEDE2000 $peak against spec2cie"
    awk -v d="$peak" 'BEGIN { exit !(d <= 0.15) }' || fail "the colour of spectra alone is $peak off spec2cie's"
    # The report's spectra are reflectance factors: patch 1 reflects 9.6 % at 380 nm.
    first=$(element spectra/spectra.xml Spectral | awk '{ print $1 }')
    awk -v v="$first" 'BEGIN { exit !(v > 0.0959 && v < 0.0961) }' ||
        fail "the first spectral value of patch 1 is $first, not 0.0960"
fi
echo "$space: road checked ($patches patches${tessaro:+, a Tessaro target})"
