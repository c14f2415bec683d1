// The refresh behind every keystroke in the target name: layout run, validation, patch
// set-up of the page painter and one repaint of the page into an offscreen image of a
// typical window size. Figures are printed, never asserted (goals: 1485 patches under
// 16 ms, 10,000 under 100 ms).
#include "ColorUtil.h"
#include "EmbeddedProfiles.h"
#include "InstrumentCatalogue.h"
#include "LayoutValidation.h"
#include "PageLayout.h"
#include "PatchPlacement.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "TargetSettings.h"
#include "TargetPage.h"
#include "TargetPatchGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Builds a reference with `count` sets numbered 0 to count-1. CMYK sets read the index as base-11
// digits for C, M and Y (0 to 100 in steps of 10) and K in steps of 25 over five values. For
// example, i = 135 gives C 30, M 10, Y 10, K 0. That makes 11·11·11·5 = 6655 distinct combinations
// before the values repeat, so the 10,000-patch runs contain repeats. RGB sets take each channel
// as i times a fixed factor, modulo 256.
std::unique_ptr<ReferenceFileData> makeReference(int count, bool cmyk)
{
    auto data = std::make_unique<ReferenceFileData>();
    if (cmyk) {
        data->isCMYK = true;
        data->SetCMYKLabDefs();
        // Only the CMYK reference gets the spectral model. Its sample file is found under the
        // directory given by the VANTREL_BINARY_DIR macro.
        data->InitSpectralModel(std::string(VANTREL_BINARY_DIR) + "/samples/MulticolorReference.txt");
    } else {
        data->isRGB = true;
    }
    for (int i = 0; i < count; ++i) {
        auto *set = new ReferenceFileSet(data.get(), i, false);
        if (cmyk) {
            const double v[4] = {double(i % 11 * 10), double(i / 11 % 11 * 10), double(i / 121 % 11 * 10),
                                 double(i / 1331 % 5 * 25)};
            set->SetCMYK(v);
        } else {
            const double v[3] = {double(i * 37 % 256), double(i * 91 % 256), double(i * 53 % 256)};
            set->SetRGB(v);
        }
        // The IDs start at 1, one per set in append order.
        set->SetOldID(i + 1);
        data->AppendSet(set);
    }
    return data;
}

// Window of 1200 x 800 with the page fitted into it, as the main window shows it.
void refresh(benchmark::State &state, bool cmyk, bool separators)
{
    const int count = static_cast<int>(state.range(0));
    TargetSettings settings;
    // The instrument defaults come first; the lines below then override colour space, patch count
    // and border options.
    InstrumentCatalogue::applyDefaults(settings, DevOption::TintoraVestra2mm);
    settings.useRGB = !cmyk;
    settings.useCMYK = cmyk;
    settings.patchCount = count;
    // One flag switches both the black/white separators and the autopositioning borders, so the
    // Borders variant adds both at once.
    settings.blackWhiteSeparators = separators;
    settings.autopositioningBorders = separators;
    settings.referenceFile = QStringLiteral("/charts/bench.txt");
    auto reference = makeReference(count, cmyk);
    QWidget container;
    TargetPage page(&container, &settings);
    page.fitIntoContainer(QSize(1200, 800));
    page.scaleToSize(page.width(), page.height());
    // The image takes the page size after fitting and scaling, so each render fills exactly this
    // image.
    QImage image(page.size(), QImage::Format_RGB32);
    int key = 0;
    for (auto _ : state) {
        // A new name on each iteration mimics a keystroke, so every pass starts from changed
        // settings.
        settings.targetName = QStringLiteral("Target %1").arg(++key);
        // The layout runs first because validation, placement and the counters after the loop read
        // the settings it leaves.
        PageLayout::runLayout(settings);
        const auto findings = LayoutValidation::findings(settings, true);
        // DoNotOptimize keeps the validation counts and the rendered pixels alive, so the compiler
        // cannot drop the work that produces them.
        benchmark::DoNotOptimize(LayoutValidation::counts(findings));
        const PatchPlacement placement = PatchPlacement::compute(settings, *reference, RowByRow);
        // The print order is applied to the reference before the page takes its patches from it.
        placement.applyPrintOrder(*reference);
        page.setupPatches(reference.get(), placement);
        page.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The counters report the page count and patches per page as the last layout run left them.
    state.counters["pages"] = settings.numberOfPages;
    state.counters["perPage"] = settings.patchesX * settings.patchesY;
}

void BM_RefreshRGB(benchmark::State &state)
{
    refresh(state, false, false);
}
void BM_RefreshCMYK(benchmark::State &state)
{
    refresh(state, true, false);
}
void BM_RefreshCMYKBorders(benchmark::State &state)
{
    refresh(state, true, true);
}

// Each variant runs at 1485 and 10,000 patches, the two sizes the goals name.
BENCHMARK(BM_RefreshRGB)->Arg(1485)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshCMYK)->Arg(1485)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshCMYKBorders)->Arg(1485)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the widgets and the painter run without a display, unless the
    // caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Colour conversion must be ready before any CMYK reference or render. Without it the program
    // exits with 1 before benchmarking.
    if (!ColorUtil::Init(EmbeddedProfiles::OutputCMYK(), EmbeddedProfiles::OutputCMYKSize()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ColorUtil::Shutdown();
    return 0;
}
