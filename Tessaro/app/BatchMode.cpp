// The command-line mode: option parsing and checking, and the run that sets the options
// on a target session and saves it.
#include "BatchMode.h"

#include "FileOperations.h"
#include "HeadlessTargetWriter.h"
#include "InstrumentCatalogue.h"
#include "MessageLine.h"
#include "PaperCatalogue.h"
#include "ReferenceFileData.h"
#include "SuiteEnvironment.h"
#include "TargetLimits.h"
#include "TargetSession.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Looks up `text` in the "BatchMode" translation context; with no translation loaded the text
// comes back as given.
QString tr(const char *text)
{
    return QCoreApplication::translate("BatchMode", text);
}

// Wraps in double quotes without escaping, so a value that holds a quote is shown exactly as
// typed.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// For example {"A4", "A3"} gives "A4", "A3" with each name quoted; an empty list gives an empty
// string.
QString quotedList(const QStringList &values)
{
    QStringList out;
    for (const QString &value : values)
        out.append(quoted(value));
    return out.join(QStringLiteral(", "));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The limits of the window's edits and dialogs.
using TargetLimits::kMaxPaperMillimetres;
using TargetLimits::kPrinterMediaLength;
using TargetLimits::kTargetNameLength;
using TargetLimits::kVersionLength;
// The largest value parseBorders accepts for each of the four borders, compared in millimetres
// before any conversion.
constexpr double kMaxBorderMillimetres = 65535;

// Option names, one place for the parser, the checks and the messages.
namespace opt {
// Names carry no dashes: the parser matches the bare name and dashed() adds "--" for messages.
const char *const batch = "batch";
const char *const reference = "reference";
const char *const instrument = "instrument";
const char *const mode = "mode";
const char *const paper = "paper";
const char *const borders = "borders";
const char *const leftHeader = "left-header";
const char *const rightHeader = "right-header";
const char *const referenceArea = "reference-area";
const char *const order = "order";
const char *const flipHorizontal = "flip-horizontal";
const char *const flipVertical = "flip-vertical";
const char *const random = "random";
const char *const readVertically = "read-vertically";
const char *const verificationPatches = "verification-patches";
const char *const comment = "comment";
const char *const patchCount = "patch-count";
const char *const patchSize = "patch-size";
const char *const separators = "separators";
const char *const targetName = "target-name";
const char *const targetVersion = "target-version";
const char *const printerMedia = "printer-media";
const char *const dpi = "dpi";
const char *const format = "format";
const char *const module = "module";
const char *const blackInk = "black-ink";
const char *const out = "out";
const char *const overwrite = "overwrite";
} // namespace opt

// Gives the form the user types, e.g. "patch-size" becomes "--patch-size", for use in error texts.
QString dashed(const char *name)
{
    return QStringLiteral("--") + QLatin1String(name);
}

// An option whose value is one of a few words: `target` takes the word's value, or
// `error` names the words accepted.
template <class T>
bool chooseWord(const char *name, const QString &value, std::initializer_list<std::pair<const char *, T>> words,
                T &target, QString *error)
{
    // The list grows only while no word has matched, so on failure it holds every word in the
    // given order; the match is exact and case-sensitive, so "Easy" is refused and `target` is
    // left untouched.
    QStringList accepted;
    for (const auto &[word, meaning] : words) {
        if (value == QLatin1String(word)) {
            target = meaning;
            return true;
        }
        accepted.append(QLatin1String(word));
    }
    *error = tr("%1: wrong value %2. Accepted values: %3.")
                 .arg(dashed(name), quoted(value), quotedList(accepted));
    return false;
}

// readInstrument recognises a name with the `true` list and shows the `false` list plus Custom in
// its message.
QStringList instrumentTexts(bool advanced)
{
    QStringList texts;
    for (const InstrumentEntry &entry : InstrumentCatalogue::entries(advanced))
        texts.append(entry.text);
    return texts;
}

// "on" / "off".
bool parseOnOff(const QString &value, bool *on)
{
    // Exact lower-case match only; for any other text `*on` is left unchanged and false comes
    // back.
    if (value == QLatin1String("on")) {
        *on = true;
        return true;
    }
    if (value == QLatin1String("off")) {
        *on = false;
        return true;
    }
    return false;
}

// Matches "12", "12.5", "12.25" or ".5" but never a sign or exponent, so no capture converts to a
// negative value; a third decimal fails the whole match.
const QString kDecimal = QStringLiteral("(\\d+(?:\\.\\d{1,2})?|\\.\\d{1,2})");
// The separator of the pairs: "x" or "X" with optional blanks around it, e.g. "12.5 X 13".
const QString kTimes = QStringLiteral("\\s*[xX]\\s*");

// "AxB" of non-negative numbers with at most two decimals, an optional "mm" after.
bool parsePair(const QString &value, double *a, double *b)
{
    // Built once on the first call; the inner groups of kDecimal are non-capturing, so captures 1
    // and 2 are the two numbers.
    static const QRegularExpression pattern(QStringLiteral("^\\s*") + kDecimal + kTimes + kDecimal +
                                            QStringLiteral("\\s*(?:mm)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return false;
    *a = match.captured(1).toDouble();
    *b = match.captured(2).toDouble();
    // Both values are 0 or more here; callers decide whether 0 is allowed (the patch size refuses
    // it, the separators take it).
    return std::isfinite(*a) && std::isfinite(*b);
}

// "AxB" of positive whole numbers (of at most `maxValue`), an optional "mm" after.
bool parseWholePair(const QString &value, int maxValue, int *a, int *b)
{
    // At most nine digits each, so toInt cannot overflow int before the range check (999999999
    // fits in 32 bits).
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})") + kTimes +
                                            QStringLiteral("(\\d{1,9})\\s*(?:mm)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return false;
    *a = match.captured(1).toInt();
    *b = match.captured(2).toInt();
    // E.g. "320x450" with a large enough maxValue gives 320, 450 and true; "0x450" fails the lower
    // bound, though `*a` and `*b` are written already.
    return *a >= 1 && *b >= 1 && *a <= maxValue && *b <= maxValue;
}

// A loose test of the start only; it decides that readPaper treats the text as a size rather than
// a name: "A4" and "320x" are names, while "1.2.3x4" looks like a size and is then refused by
// parseWholePair.
bool looksLikeSize(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[0-9.]+\\s*[xX]\\s*[0-9.]+"));
    return pattern.match(value).hasMatch();
}

bool parseBorders(const QString &value, BatchOptions::Borders *borders)
{
    // Splitting keeps empty parts, so "5,,5,5" has four parts and is refused in the loop on the
    // empty one.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    static const QRegularExpression pattern(QStringLiteral("^\\s*") + kDecimal + QStringLiteral("\\s*$"));
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const QRegularExpressionMatch match = pattern.match(parts[i]);
        if (!match.hasMatch())
            return false;
        values[i] = match.captured(1).toDouble();
        // A long digit string can convert to infinity; the negated comparison refuses that along
        // with anything above kMaxBorderMillimetres.
        if (!(values[i] <= kMaxBorderMillimetres))
            return false;
    }
    *borders = {values[0], values[1], values[2], values[3]};
    return true;
}

// No sign is accepted and nine digits keep toInt within int; trimmed() drops the blanks the
// pattern allows. E.g. with 0..100, " 80 " gives 80 and "101" is refused.
bool parseInteger(const QString &value, int minimum, int maximum, int *result)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    if (!pattern.match(value).hasMatch())
        return false;
    const int number = value.trimmed().toInt();
    if (number < minimum || number > maximum)
        return false;
    *result = number;
    return true;
}

// Every option of the command line: its name, the name of its value (none for a switch),
// its help text, whether the window shows it in Advanced mode only, and how its value is
// read into the options. The options are checked in the table's order, so an option that
// others depend on (the mode) comes first; a reader sets `error` when it refuses.
struct OptionSpec
{
    // The bare option name, as in opt.
    const char *name;
    QString valueName; // empty: a switch
    QString help;
    // parse() refuses such an option unless o.advanced is already set; --mode comes before every
    // such entry in the table, so its place on the command line does not matter.
    bool advancedOnly = false;
    // Empty for --batch, which parse() then skips; switches are handed an empty text.
    std::function<bool(const QString &value, BatchOptions &o, QString *error)> read;
};

// Compares the trimmed name, ignoring case, with the full list and stores the trimmed text;
// chooseInstrument later looks it up again in the session's own list.
bool readInstrument(const QString &value, BatchOptions &o, QString *error)
{
    const QString wanted = value.trimmed();
    const QString custom = InstrumentCatalogue::displayName(DevOption::Custom);
    bool known = false;
    for (const QString &text : instrumentTexts(true))
        known = known || text.compare(wanted, Qt::CaseInsensitive) == 0;
    if (!known) {
        *error = tr("%1: unknown instrument %2. Accepted values: %3; %4 with --mode advanced.")
                     .arg(dashed(opt::instrument), quoted(value), quotedList(instrumentTexts(false)), quoted(custom));
        return false;
    }
    // --mode is read earlier in table order, so o.advanced already reflects the command line here.
    if (!o.advanced && custom.compare(wanted, Qt::CaseInsensitive) == 0) {
        *error = tr("%1: %2 is offered in Advanced mode only; add --mode advanced.")
                     .arg(dashed(opt::instrument), quoted(custom));
        return false;
    }
    o.instrument = wanted;
    return true;
}

// Text that looks like a size must be whole millimetres; any other non-empty text is kept as a
// name for choosePaper to look up.
bool readPaper(const QString &value, BatchOptions &o, QString *error)
{
    const QString paper = value.trimmed();
    if (paper.isEmpty()) {
        *error = tr("%1: a paper name or WIDTHxHEIGHT in whole mm is needed.").arg(dashed(opt::paper));
        return false;
    }
    if (!looksLikeSize(paper)) {
        o.paperName = paper;
        return true;
    }
    if (!parseWholePair(paper, kMaxPaperMillimetres, &o.paperWidth, &o.paperHeight)) {
        *error = tr("%1: wrong size %2. Accepted: WIDTHxHEIGHT in whole mm, each 1..%3 (e.g. 320x450).")
                     .arg(dashed(opt::paper), quoted(paper))
                     .arg(kMaxPaperMillimetres);
        return false;
    }
    // A size also gets a name, e.g. 320x450 becomes "320x450 mm"; paperWidth > 0 tells choosePaper
    // to add the paper instead of searching by name.
    o.paperName = QStringLiteral("%1x%2 mm").arg(o.paperWidth).arg(o.paperHeight);
    return true;
}

// A text of at most `maxLength` characters into `target`.
std::function<bool(const QString &, BatchOptions &, QString *)> readText(const char *name, int maxLength,
                                                                         std::optional<QString> BatchOptions::*target)
{
    // The lambda keeps `name` as a pointer, so it must point at a string that lives as long as the
    // table, as the opt constants do; size() counts UTF-16 code units.
    return [name, maxLength, target](const QString &value, BatchOptions &o, QString *error) {
        if (value.size() > maxLength) {
            *error = tr("%1: %2 is too long. Accepted: at most %3 characters.")
                         .arg(dashed(name), quoted(value))
                         .arg(maxLength);
            return false;
        }
        // Assigns through the member pointer, e.g. &BatchOptions::targetVersion.
        o.*target = value;
        return true;
    };
}

// "on" or "off" into `target`.
std::function<bool(const QString &, BatchOptions &, QString *)> readOnOff(const char *name,
                                                                          std::optional<bool> BatchOptions::*target)
{
    // The value is stored only when it is exactly "on" or "off", so the optional stays unset after
    // a refusal.
    return [name, target](const QString &value, BatchOptions &o, QString *error) {
        bool on = false;
        if (!parseOnOff(value, &on)) {
            *error = tr("%1: wrong value %2. Accepted values: \"on\", \"off\".").arg(dashed(name), quoted(value));
            return false;
        }
        o.*target = on;
        return true;
    };
}

// A switch: given, it sets `target`.
std::function<bool(const QString &, BatchOptions &, QString *)> readSwitch(bool BatchOptions::*target)
{
    // The value is ignored: a switch can turn a flag on but never off.
    return [target](const QString &, BatchOptions &o, QString *) {
        o.*target = true;
        return true;
    };
}

// readText checks the length and already stores the value; a later refusal still returns false,
// and parse() then drops the whole BatchOptions.
bool readTargetName(const QString &value, BatchOptions &o, QString *error)
{
    if (!readText(opt::targetName, kTargetNameLength, &BatchOptions::targetName)(value, o, error))
        return false;
    switch (TargetLimits::targetNameFault(value)) {
    case TargetLimits::NameFault::None: return true;
    case TargetLimits::NameFault::Empty:
        *error = tr("%1: the target name must not be empty.").arg(dashed(opt::targetName));
        return false;
    case TargetLimits::NameFault::Separator:
        *error = tr("%1: %2 is not accepted: a target name must not contain \"/\" or \"\\\".")
                     .arg(dashed(opt::targetName), quoted(value));
        return false;
    case TargetLimits::NameFault::ControlCharacter:
        *error = tr("%1: %2 is not accepted: a target name must not contain control characters.")
                     .arg(dashed(opt::targetName), quoted(value));
        return false;
    }
    // Reached only for a value outside the listed cases.
    return true;
}

// Built once, at the first call, so every help text is translated with the translator present
// then; entries are read in this order by parse().
const std::vector<OptionSpec> &optionTable()
{
    using O = BatchOptions;
    using Format = BatchOptions::Format;
    using Module = BatchOptions::Module;
    // Shared value name of the three on/off options.
    const QString onOff = QStringLiteral("on|off");
    static const std::vector<OptionSpec> table = {
        {opt::batch, QString(), tr("Make a target without a window (this mode)."), false, {}},
        {opt::reference, tr("file"),
         tr("Reference file (.ref, .txt CGATS or .cxf CxF3), or the target definition (.xml) of a saved "
            "target, which restores that target with its saved reference. Required."),
         false,
         [](const QString &value, O &o, QString *) {
             // Taken as given; BatchMode::run checks that it is a file and loadReference makes it
             // absolute.
             o.reference = value;
             return true;
         }},
        {opt::mode, QStringLiteral("easy|advanced"), tr("Operation mode: easy or advanced. Default: easy."), false,
         [](const QString &value, O &o, QString *error) {
             // Writes o.advanced directly; on a wrong word it keeps its default, Easy.
             return chooseWord<bool>(opt::mode, value, {{"easy", false}, {"advanced", true}}, o.advanced, error);
         }},
        {opt::instrument, tr("name"),
         tr("Measurement device, as the combo box names it: %1; \"%2\" with --mode advanced only. "
            "Default: the instrument restored from the user settings.")
             .arg(quotedList(instrumentTexts(false)), InstrumentCatalogue::displayName(DevOption::Custom)),
         false, readInstrument},
        {opt::paper, tr("name|WxH"),
         tr("Paper: a name of the paper list (e.g. \"A4\", or the combo text \"A4 (297x210)\"), or "
            "WIDTHxHEIGHT in whole mm (e.g. 320x450), which adds a new paper as \"New Paper\" does. "
            "Default: the instrument's paper."),
         false, readPaper},
        {opt::borders, QStringLiteral("left,top,right,bottom"), tr("Advanced: the paper borders in mm, two decimals at most."),
         true,
         [](const QString &value, O &o, QString *error) {
             // Filled only when all four parts are accepted.
             BatchOptions::Borders borders;
             if (!parseBorders(value, &borders)) {
                 *error = tr("%1: wrong value %2. Accepted: four millimetre values left,top,right,bottom, "
                             "each 0 or more with two decimals at most (e.g. 5,10,5,7.5).")
                              .arg(dashed(opt::borders), quoted(value));
                 return false;
             }
             o.borders = borders;
             return true;
         }},
        {opt::leftHeader, onOff, tr("Advanced: include the left header."), true, readOnOff(opt::leftHeader, &O::leftHeader)},
        {opt::rightHeader, onOff, tr("Advanced: include the right header."), true,
         readOnOff(opt::rightHeader, &O::rightHeader)},
        {opt::referenceArea, onOff, tr("Advanced: include the reference area."), true,
         readOnOff(opt::referenceArea, &O::referenceArea)},
        {opt::order, QStringLiteral("row|column"), tr("Advanced: patches order, row by row or column by column. Default: row."),
         true,
         [](const QString &value, O &o, QString *error) {
             // Copied into the options only on success, so a wrong word leaves o.rowByRow unset.
             bool rowByRow = true;
             if (!chooseWord<bool>(opt::order, value, {{"row", true}, {"column", false}}, rowByRow, error))
                 return false;
             o.rowByRow = rowByRow;
             return true;
         }},
        {opt::flipHorizontal, QString(), tr("Advanced: flip the patch order horizontally."), true,
         readSwitch(&O::flipHorizontal)},
        {opt::flipVertical, QString(), tr("Advanced: flip the patch order vertically."), true, readSwitch(&O::flipVertical)},
        {opt::comment, tr("text"), tr("Advanced: comment of the target definition."), true,
         [](const QString &value, O &o, QString *) {
             // No length limit is checked here; the text ends up in m_comment through
             // setTargetInfo.
             o.comment = value;
             return true;
         }},
        {opt::random, QString(), tr("Place the patches in random order."), false, readSwitch(&O::random)},
        {opt::readVertically, QString(), tr("Read the patches of the reference vertically."), false,
         readSwitch(&O::readVertically)},
        {opt::verificationPatches, QString(),
         tr("Advanced: surround every page with a frame of verification patches (white and dark); the patches "
            "fill the cells inside. Needs at least 3x3 patches per page."),
         true, readSwitch(&O::verificationPatches)},
        {opt::patchCount, QStringLiteral("XxY"),
         tr("Wished patch columns x rows per page, as the patch count dialog takes them (e.g. 18x14)."), false,
         [](const QString &value, O &o, QString *error) {
             // Counts up to 99999 pass here; the real bounds come from the patch count dialog in
             // setPatchCount.
             int x = 0, y = 0;
             if (!parseWholePair(value, 99999, &x, &y)) {
                 *error = tr("%1: wrong value %2. Accepted: COLUMNSxROWS, whole numbers of 1 or more (e.g. 18x14).")
                              .arg(dashed(opt::patchCount), quoted(value));
                 return false;
             }
             o.patchesX = x;
             o.patchesY = y;
             return true;
         }},
        {opt::patchSize, QStringLiteral("WxH"), tr("Patch width x height in mm, two decimals at most (e.g. 12.5x13)."),
         false,
         [](const QString &value, O &o, QString *error) {
             double w = 0, h = 0;
             // parsePair allows 0, so the patch size refuses it here, while the separators below
             // accept it.
             if (!parsePair(value, &w, &h) || w <= 0 || h <= 0) {
                 *error = tr("%1: wrong value %2. Accepted: WIDTHxHEIGHT in mm, above 0 with two decimals at most "
                             "(e.g. 12.5x13).")
                              .arg(dashed(opt::patchSize), quoted(value));
                 return false;
             }
             o.patchWidth = w;
             o.patchHeight = h;
             return true;
         }},
        {opt::separators, QStringLiteral("XxY"), tr("Column x row separator in mm, two decimals at most (e.g. 0.5x0.5)."),
         false,
         [](const QString &value, O &o, QString *error) {
             // Zero separators are accepted, e.g. "0x0".
             double x = 0, y = 0;
             if (!parsePair(value, &x, &y)) {
                 *error = tr("%1: wrong value %2. Accepted: COLUMNxROW in mm, 0 or more with two decimals at most "
                             "(e.g. 0.5x0.5).")
                              .arg(dashed(opt::separators), quoted(value));
                 return false;
             }
             o.separatorX = x;
             o.separatorY = y;
             return true;
         }},
        {opt::targetName, tr("text"),
         tr("Target name, at most %1 characters, without \"/\" or \"\\\". Default: the reference file's name.")
             .arg(kTargetNameLength),
         false, readTargetName},
        {opt::targetVersion, tr("text"), tr("Target version, at most %1 characters.").arg(kVersionLength), false,
         readText(opt::targetVersion, kVersionLength, &O::targetVersion)},
        {opt::printerMedia, tr("text"), tr("Printer / media text, at most %1 characters.").arg(kPrinterMediaLength), false,
         readText(opt::printerMedia, kPrinterMediaLength, &O::printerMedia)},
        {opt::dpi, tr("n"),
         tr("Resolution of the page files, %1..%2 dpi. Default: 300.").arg(TargetLimits::kMinDpi).arg(TargetLimits::kMaxDpi),
         false,
         [](const QString &value, O &o, QString *error) {
             // The bounds come from TargetLimits, the same ones the help text shows.
             int dpi = 0;
             if (!parseInteger(value, TargetLimits::kMinDpi, TargetLimits::kMaxDpi, &dpi)) {
                 *error = tr("%1: wrong value %2. Accepted: a whole number %3..%4.")
                              .arg(dashed(opt::dpi), quoted(value))
                              .arg(TargetLimits::kMinDpi)
                              .arg(TargetLimits::kMaxDpi);
                 return false;
             }
             o.dpi = dpi;
             return true;
         }},
        {opt::format, QStringLiteral("tiff|tiff16|dcs|pdf"),
         tr("Page files: tiff (8 bit), tiff16 (16 bit), dcs (DCS 2.0 EPS) or pdf (one PDF of all pages). "
            "Default: tiff, or dcs for references with extra inks but no CMYK."),
         false,
         [](const QString &value, O &o, QString *error) {
             // A local first, so the optional o.format stays unset when the word is wrong.
             Format format = Format::Tiff8;
             if (!chooseWord<Format>(opt::format, value,
                                     {{"tiff", Format::Tiff8}, {"tiff16", Format::Tiff16}, {"dcs", Format::Dcs},
                                      {"pdf", Format::Pdf}},
                                     format, error))
                 return false;
             o.format = format;
             return true;
         }},
        {opt::module, QStringLiteral("chart|doc"),
         tr("Use of the target: chart (Chart Measurement) or doc (Digital Output Control). Default: chart."), false,
         [](const QString &value, O &o, QString *error) {
             // Writes o.module directly, which keeps its default when the word is wrong.
             return chooseWord<Module>(opt::module, value, {{"chart", Module::Chart}, {"doc", Module::Doc}}, o.module,
                                       error);
         }},
        {opt::blackInk, tr("percent"),
         tr("Maximum ink %, 0..100, of the black built for references without a black ink. Default: 80."), false,
         [](const QString &value, O &o, QString *error) {
             // Stored in o.blackInk, which BatchQuestions returns when the load asks for the black
             // ink.
             int percent = 0;
             if (!parseInteger(value, 0, 100, &percent)) {
                 *error = tr("%1: wrong value %2. Accepted: a whole number 0..100.").arg(dashed(opt::blackInk), quoted(value));
                 return false;
             }
             o.blackInk = percent;
             return true;
         }},
        {opt::out, tr("folder"),
         tr("Output folder: used as the application data folder, so the files go to "
            "<folder>/<Chart|DOC>/Targets, References and Previews. Default: the application data "
            "folder of the window."),
         false,
         [](const QString &value, O &o, QString *error) {
             // An empty value, e.g. --out "", is refused here because run() takes an empty
             // outputFolder to mean the default folder.
             if (value.isEmpty()) {
                 *error = tr("%1: an output folder is needed.").arg(dashed(opt::out));
                 return false;
             }
             // Kept as given; run() makes it absolute against the working directory.
             o.outputFolder = value;
             return true;
         }},
        {opt::overwrite, QString(), tr("Replace a saved target of the same name (otherwise the run fails)."), false,
         readSwitch(&O::overwrite)},
    };
    return table;
}

// Both parse() and helpText() build their parser here, so the help lists exactly the options that
// parse() accepts.
void addOptions(QCommandLineParser &parser)
{
    parser.addHelpOption();
    for (const OptionSpec &option : optionTable())
        parser.addOption(QCommandLineOption(QStringList{QLatin1String(option.name)}, option.help, option.valueName));
}

// Lines of the batch run: results to `out`, failures to `err`; every line is flushed so
// that the order of both streams and of the printed message boxes is kept.
class Output
{
public:
    // Neither device is owned; both must outlive the Output.
    Output(QIODevice *out, QIODevice *err) : m_out(out), m_err(err) {}

    void line(const QString &text) const { PrintLine(m_out, text); }
    void error(const QString &text) const { PrintLine(m_err, text); }
    QIODevice *outDevice() const { return m_out; }
    QIODevice *errDevice() const { return m_err; }

private:
    QIODevice *m_out;
    QIODevice *m_err;
};

// Prints the boxes of the load and the mode switch as the window's questions would show
// them: "title: text", warnings and errors to the error stream.
class BatchQuestions : public SessionQuestions
{
public:
    // Keeps `io` by reference; it is made in loadReference and lives only for the load call.
    BatchQuestions(const Output &io, std::optional<int> blackInk) : m_io(io), m_blackInk(blackInk) {}

    // Printed in the "title: text" form of MessageLine to the error stream.
    void warning(const QString &title, const QString &text) override { m_io.error(MessageLine(title, text)); }

    // E.g. with --black-ink 60 the answer is 60 whatever the preset; without it the preset is
    // returned unchanged.
    std::optional<int> blackInkPercent(int preset) override
    {
        // The dialog's preset stays, as when the user just confirms.
        return m_blackInk ? *m_blackInk : preset;
    }


private:
    const Output &m_io;
    std::optional<int> m_blackInk;
};

// Always two decimals, e.g. 7.5 gives "7.50"; the same text goes into messages and into the border
// edits.
QString millimetres(double value)
{
    return QString::number(value, 'f', 2);
}

// One batch run on one session: the options are applied in the order a user of the window
// would set them, each followed by the refresh the window runs.
class BatchDriver
{
public:
    // Both references must outlive the driver; BatchMode::run keeps the session and the Output on
    // its stack.
    BatchDriver(TargetSession &session, const Output &output) : m_session(session), m_io(output) {}

    // Returns a BatchMode exit code: ExitUsage or ExitFailed when a step fails, otherwise whatever
    // save() returns.
    int run(const BatchOptions &o);

private:
    // Returns false so a step can end with `return fail(...)`; `usage` marks an option problem
    // (ExitUsage) as opposed to a load or file problem (ExitFailed).
    bool fail(const QString &text, bool usage)
    {
        m_error = text;
        m_usage = usage;
        return false;
    }

    // A box of the window that the batch sets: locked boxes refuse a change.
    bool setOption(bool TargetSettings::*field, bool wanted, const OptionBoxState &box, const QString &boxText, const char *option);

    bool loadReference(const BatchOptions &o);
    bool chooseMode(const BatchOptions &o);
    bool chooseInstrument(const BatchOptions &o);
    bool choosePaper(const BatchOptions &o);
    bool setBorders(const BatchOptions &o);
    bool setPageContent(const BatchOptions &o);
    bool setOrder(const BatchOptions &o);
    bool setPatchSettings(const BatchOptions &o);
    bool setPatchCount(const BatchOptions &o);
    bool setTargetInfo(const BatchOptions &o);
    bool setOutputOptions(const BatchOptions &o);
    void printTarget(const BatchOptions &o);
    void printFindings();
    int save(const BatchOptions &o);

    TargetSession &m_session;
    const Output &m_io;
    // Set by the step that failed; run() prints it once.
    QString m_error;
    bool m_usage = false;

    // The output choices: DCS pages (else TIFF), 16-bit samples, resolution.
    bool m_dcs = false;
    bool m_pdf = false; // one PDF of every page (wins over m_dcs)
    // False when the reference needs DCS; setOutputOptions then refuses --format tiff and tiff16.
    bool m_tiffOffered = true;
    bool m_sixteenBit = false;
    // The resolution as text, as the window's field holds it; "300" until --dpi is given.
    QString m_dpiText = QStringLiteral("300");
    // The comment handed to the save: the saved one for a definition, replaced by --comment when
    // given.
    QString m_comment;
    bool m_fromDefinition = false; // --reference named a saved target definition
};

// An unchanged value passes even when its box is locked, so asking for what a locked box already
// shows is not an error.
bool BatchDriver::setOption(bool TargetSettings::*field, bool wanted, const OptionBoxState &box,
                            const QString &boxText, const char *option)
{
    if (m_session.settings().*field == wanted)
        return true;
    if (!box.enabled)
        return fail(tr("%1: \"%2\" cannot be changed for this instrument and reference (the box is locked).")
                        .arg(dashed(option), boxText),
                    true);
    // Only an enabled box reaches the session.
    m_session.setOption(field, wanted);
    return true;
}

bool BatchDriver::loadReference(const BatchOptions &o)
{
    // Made absolute against the working directory before the definition test and the load.
    const QString path = QFileInfo(o.reference).absoluteFilePath();
    // Set before the load call, so the reading direction is in place when the reference is read.
    m_session.setReadVertically(o.readVertically);
    BatchQuestions questions(m_io, o.blackInk);
    // Decides which loader runs and, through m_fromDefinition, how later steps treat the saved
    // settings.
    m_fromDefinition = TargetSession::isDefinitionPath(path);
    const TargetSession::LoadStatus status =
        m_fromDefinition ? m_session.loadDefinition(path, questions) : m_session.loadReference(path, true, questions);
    if (status != TargetSession::LoadStatus::Loaded) {
        const QString text = m_session.loadErrorMessage(status);
        // Some statuses have no message; then only the failure line below is printed.
        if (!text.isEmpty())
            m_io.error(MessageLine(TargetSession::loadErrorTitle(), text));
        // An unloadable reference ends the run with ExitFailed, not ExitUsage.
        return fail(tr("The reference file %1 could not be loaded.").arg(native(path)), false);
    }
    if (m_fromDefinition) {
        // The saved target as it was: its mode, paper, order and comment.
        m_comment = m_session.settings().comment;
        m_io.line(tr("Target definition: %1, reference %2")
                      .arg(native(path), native(m_session.referencePath())));
    } else {
        // A fresh reference gets the mode's settings; a definition keeps what it saved.
        m_session.applyMode();
    }
    // needsDcs sets both the default format and whether TIFF may be chosen later.
    m_dcs = m_session.needsDcs();
    m_tiffOffered = !m_dcs;

    const ReferenceFileData *reference = m_session.reference();
    // The note appears only with extra inks, no stored channel information, and colorant names to
    // compute the colours from.
    if (reference->extraChannelCount > 0 && !reference->hasChannelInfo && !reference->GetColorantNames().empty())
        m_io.line(tr("Channel colours: the reference has no channel information; the colours computed from it are used."));
    return true;
}

// --mode defaults to easy, so without --mode advanced a definition keeps its saved mode; an
// explicit --mode easy cannot be told apart from no --mode.
bool BatchDriver::chooseMode(const BatchOptions &o)
{
    if (m_fromDefinition && !o.advanced)
        return true; // the saved target's own mode
    if (o.advanced && m_session.isEasyMode()) {
        m_session.setEasyMode(false);
        // Switching to Advanced applies its settings without a question line.
        m_session.applyMode();
    } else if (!o.advanced && !m_session.isEasyMode()) {
        // The window asks before leaving Advanced mode; the command line has decided.
        m_io.line(MessageLine(TargetSession::modeQuestionTitle(), TargetSession::easyModeQuestionText()) +
                  QStringLiteral(" Yes"));
        m_session.setEasyMode(true);
        m_session.applyMode();
        // The current instrument is selected again after the switch, before chooseInstrument
        // applies any --instrument.
        m_session.selectInstrument(m_session.instrument());
    }
    return true;
}

// Looks the name up in the session's entries, which follow the mode set just before, and the
// message lists only those entries.
bool BatchDriver::chooseInstrument(const BatchOptions &o)
{
    if (!o.instrument)
        return true;
    QStringList texts;
    for (const InstrumentEntry &entry : m_session.instrumentEntries()) {
        texts.append(entry.text);
        if (entry.text.compare(o.instrument->trimmed(), Qt::CaseInsensitive) == 0) {
            // The instrument is selected only when it differs, so the current one keeps its
            // settings.
            if (entry.option != m_session.instrument())
                m_session.selectInstrument(entry.option);
            return true;
        }
    }
    return fail(tr("%1: unknown instrument %2. Accepted values: %3.")
                    .arg(dashed(opt::instrument), quoted(*o.instrument), quotedList(texts)),
                true);
}

// A size is first added as a paper and then found by its exact name and size in micrometres; a
// name matches the stored name or the combo text, ignoring case, so "a4" or "A4 (297x210)" both
// pick A4 when the list holds those texts.
bool BatchDriver::choosePaper(const BatchOptions &o)
{
    if (!o.paperName)
        return true;
    const TargetSettings &settings = m_session.settings();
    // A live reference: after the edit below it already holds the added paper.
    PaperCatalogue &papers = m_session.papers();

    if (o.paperWidth > 0) {
        // As "New Paper" adds it; a paper already in the list is simply chosen below.
        m_session.edit([&](TargetSettings &s) {
            PaperCatalogue::addPaper(
                s, PaperSize(*o.paperName, static_cast<int>(Units::MicrometresFromMillimetres(o.paperWidth)),
                             static_cast<int>(Units::MicrometresFromMillimetres(o.paperHeight)), 0.0, 0.0, 0.0, 0.0, false));
            // Done inside the same edit as the add.
            papers.adoptSelectedPaper();
        });
    }

    // The texts and settings.papers are walked side by side, so index i stands for the same paper
    // in both; the loop stops at the shorter list or the first match.
    const QStringList texts = papers.listTexts();
    int index = -1;
    for (int i = 0; i < settings.papers.size() && i < texts.size() && index < 0; ++i) {
        const PaperSize &paper = settings.papers[i];
        if (o.paperWidth > 0) {
            if (paper.name == *o.paperName && paper.width == Units::MicrometresFromMillimetres(o.paperWidth) &&
                paper.height == Units::MicrometresFromMillimetres(o.paperHeight))
                index = i;
        } else if (paper.name.compare(o.paperName->trimmed(), Qt::CaseInsensitive) == 0 ||
                   texts[i].compare(o.paperName->trimmed(), Qt::CaseInsensitive) == 0) {
            index = i;
        }
    }
    if (index < 0) {
        if (o.paperWidth > 0)
            return fail(tr("%1: the paper %2 could not be added.").arg(dashed(opt::paper), quoted(*o.paperName)), false);
        QStringList names;
        for (const PaperSize &paper : settings.papers)
            names.append(paper.name);
        return fail(tr("%1: unknown paper %2. Accepted values: %3, or WIDTHxHEIGHT in whole mm (e.g. 320x450).")
                        .arg(dashed(opt::paper), quoted(*o.paperName), quotedList(names)),
                    true);
    }
    // Only a different paper is selected, so choosing the current one again leaves its settings as
    // they are.
    if (index != papers.currentIndex())
        m_session.edit([&](TargetSettings &) { papers.selectPaper(index); });
    return true;
}

// Runs after choosePaper, so the borders apply to the paper chosen there.
bool BatchDriver::setBorders(const BatchOptions &o)
{
    if (!o.borders)
        return true;
    // The border edits take millimetres with two decimals, as typed.
    m_session.edit([&](TargetSettings &) {
        // The setter takes top, left, right, bottom, so the option's left, top order is rearranged
        // here.
        m_session.papers().setBorders(millimetres(o.borders->top), millimetres(o.borders->left),
                                      millimetres(o.borders->right), millimetres(o.borders->bottom));
    });
    return true;
}

bool BatchDriver::setPageContent(const BatchOptions &o)
{
    // Each box is set only when its option was given; the first locked box that would change ends
    // the run with a usage error.
    const InstrumentControls &c = m_session.instrumentControls();
    const struct
    {
        const std::optional<bool> &value;
        bool TargetSettings::*field;
        const OptionBoxState &box;
        const char *text;
        const char *option;
    } boxes[] = {
        {o.leftHeader, &TargetSettings::showLeftHeader, c.includeLeftHeader, "Include left header", opt::leftHeader},
        {o.rightHeader, &TargetSettings::showRightHeader, c.includeRightHeader, "Include right header",
         opt::rightHeader},
        {o.referenceArea, &TargetSettings::showReferenceArea, c.referenceArea, "Reference Area", opt::referenceArea},
    };
    for (const auto &b : boxes) {
        // The label is translated here for the message only.
        if (b.value && !setOption(b.field, *b.value, b.box, tr(b.text), b.option))
            return false;
    }
    return true;
}

bool BatchDriver::setOrder(const BatchOptions &o)
{
    const TargetSettings &s = m_session.settings();
    // The order boxes are never locked.
    const OptionBoxState open{false, true};
    // Changed only when --order was given and differs from the current order.
    if (o.rowByRow && s.rowByRow != *o.rowByRow)
        m_session.setOption(&TargetSettings::rowByRow, *o.rowByRow);
    // A saved target keeps its flags unless the command line sets them.
    const bool flipH = o.flipHorizontal || (m_fromDefinition && s.invertHorizontal);
    const bool flipV = o.flipVertical || (m_fromDefinition && s.invertVertical);
    if (!setOption(&TargetSettings::invertHorizontal, flipH, open, tr("Flip horizontal"), opt::flipHorizontal) ||
        !setOption(&TargetSettings::invertVertical, flipV, open, tr("Flip vertical"), opt::flipVertical))
        return false;
    const bool frame = o.verificationPatches || (m_fromDefinition && s.verificationPatches);
    // Set only when the wanted frame differs from the current setting.
    if (s.verificationPatches != frame)
        m_session.setOption(&TargetSettings::verificationPatches, frame);
    // A definition keeps its saved random order unless --random is given.
    if (m_fromDefinition && !o.random)
        return true;
    // For a fresh reference the random order follows --random exactly, so it is turned off when
    // not given.
    if (s.random != o.random)
        m_session.setRandom(o.random);
    return true;
}

// "<what> <value> mm is not accepted: the dialog takes <min>..<max> mm."
QString notAccepted(const QString &what, double value, const SpinValue &spin)
{
    return tr("%1 %2 mm is not accepted: the dialog takes %3..%4 mm.")
        .arg(what, millimetres(value), millimetres(spin.minimum()), millimetres(spin.maximum()));
}

// --patch-size sets patchWidth and patchHeight together and --separators sets separatorX and
// separatorY together, so testing one of each pair is enough.
bool BatchDriver::setPatchSettings(const BatchOptions &o)
{
    if (!o.patchWidth && !o.separatorX)
        return true;
    // Chooses the option name for the refusal messages.
    const QString option = o.patchWidth ? dashed(opt::patchSize) : dashed(opt::separators);
    auto refuse = [&](const QString &what, double value, const SpinValue &spin) {
        return fail(option + QStringLiteral(": ") + notAccepted(what, value, spin), true);
    };
    // The patch edges first: they bound the separators.
    PatchSettingsEdit edit(m_session.settings());
    if (o.patchWidth) {
        if (!edit.width.accepts(*o.patchWidth))
            return refuse(tr("Patch width"), *o.patchWidth, edit.width);
        edit.setWidth(*o.patchWidth);
        if (!edit.height.accepts(*o.patchHeight))
            return refuse(tr("Patch height"), *o.patchHeight, edit.height);
        edit.setHeight(*o.patchHeight);
    }
    if (o.separatorX) {
        if (!edit.columnSeparator.accepts(*o.separatorX))
            return refuse(tr("Column separator"), *o.separatorX, edit.columnSeparator);
        edit.columnSeparator.setValue(*o.separatorX);
        if (!edit.rowSeparator.accepts(*o.separatorY))
            return refuse(tr("Row separator"), *o.separatorY, edit.rowSeparator);
        edit.rowSeparator.setValue(*o.separatorY);
    }
    // The accepted values reach the session in one edit.
    m_session.edit([&](TargetSettings &s) { edit.apply(s); });
    return true;
}

// Each count is checked against the dialog's range and set; the values the edit ends with are
// compared with the request afterwards.
bool BatchDriver::setPatchCount(const BatchOptions &o)
{
    if (!o.patchesX)
        return true;
    // The reference's patch count here is also named in the message when the dialog lowers a
    // count.
    const TargetSettings &s = m_session.settings();
    PatchCountEdit edit(s);
    auto refuse = [&](const QString &what, int value, const SpinValue &spin) {
        return fail(dashed(opt::patchCount) + QStringLiteral(": ") +
                        tr("%1 %2 is not accepted: the dialog takes %3..%4.")
                            .arg(what)
                            .arg(value)
                            .arg(spin.minimum())
                            .arg(spin.maximum()),
                    true);
    };
    if (!edit.columns.accepts(*o.patchesX))
        return refuse(tr("Patch count X"), *o.patchesX, edit.columns);
    edit.setColumns(*o.patchesX);
    if (!edit.rows.accepts(*o.patchesY))
        return refuse(tr("Patch count Y"), *o.patchesY, edit.rows);
    edit.setRows(*o.patchesY);
    // Both the columns and the rows are compared with what was asked, after both were set.
    if (edit.columns.value() != *o.patchesX || edit.rows.value() != *o.patchesY) {
        // The dialog lowers one count when both together would exceed the patches.
        return fail(dashed(opt::patchCount) + QStringLiteral(": ") +
                        tr("the dialog takes %1x%2 as %3x%4 for a reference of %5 patches.")
                            .arg(*o.patchesX)
                            .arg(*o.patchesY)
                            .arg(edit.columns.value())
                            .arg(edit.rows.value())
                            .arg(s.patchCount),
                    true);
    }
    // The counts reach the session only when both were taken as given.
    m_session.edit([&](TargetSettings &record) { edit.accept(record); });
    return true;
}

// Each given text goes through the session's setter and is then compared with the stored value; a
// difference means the form did not take the text as it was.
bool BatchDriver::setTargetInfo(const BatchOptions &o)
{
    const TargetSettings &s = m_session.settings();
    const struct
    {
        const std::optional<QString> &value;
        void (TargetSession::*set)(const QString &);
        // A reference into the live settings, so it shows the value after the setter ran.
        const QString &stored;
        int maxLength;
        const char *option;
    } texts[] = {
        {o.targetName, &TargetSession::setTargetName, s.targetName, TargetLimits::kTargetNameLength, opt::targetName},
        {o.targetVersion, &TargetSession::setTargetVersion, s.targetVersion, TargetLimits::kVersionLength,
         opt::targetVersion},
        {o.printerMedia, &TargetSession::setPrinterMedia, s.printerMedia, TargetLimits::kPrinterMediaLength,
         opt::printerMedia},
    };
    for (const auto &t : texts) {
        if (!t.value)
            continue;
        (m_session.*t.set)(*t.value);
        if (t.stored != *t.value)
            return fail(tr("%1: the form does not take %2 (at most %3 characters).")
                            .arg(dashed(t.option), quoted(*t.value))
                            .arg(t.maxLength),
                        true);
    }
    // --comment replaces a definition's saved comment; without it that comment stays.
    if (o.comment)
        m_comment = *o.comment;
    return true;
}

// DCS is always accepted; PDF leaves m_dcs as loadReference set it, and printTarget and the save
// both give m_pdf precedence.
bool BatchDriver::setOutputOptions(const BatchOptions &o)
{
    if (o.format) {
        if (*o.format == BatchOptions::Format::Dcs) {
            m_dcs = true;
            m_pdf = false;
        } else if (*o.format == BatchOptions::Format::Pdf) {
            // One PDF of every page, whatever the inks.
            m_pdf = true;
        } else {
            // TIFF pages are refused for a reference that needs DCS.
            if (!m_tiffOffered)
                return fail(tr("%1: TIFF pages are not offered for a reference with extra inks but no CMYK. "
                               "Accepted values: dcs, pdf.")
                                .arg(dashed(opt::format)),
                            true);
            m_dcs = false;
            m_pdf = false;
            // Only tiff16 gives 16-bit samples; tiff gives 8.
            m_sixteenBit = *o.format == BatchOptions::Format::Tiff16;
        }
    }
    if (o.dpi)
        m_dpiText = QString::number(*o.dpi);
    return true;
}

void BatchDriver::printTarget(const BatchOptions &o)
{
    const TargetSettings &s = m_session.settings();
    const PaperCatalogue &papers = m_session.papers();
    // value() gives an empty text when the current index is outside the list, e.g. -1.
    const QString paper = papers.listTexts().value(papers.currentIndex());

    m_io.line(tr("Reference: %1 (%2, %3 patches)")
                  .arg(native(m_session.referencePath()), m_session.colourSpaceText())
                  .arg(s.patchCount));
    m_io.line(tr("Target: %1, version %2, %3 mode")
                  .arg(quoted(s.targetName), quoted(s.targetVersion),
                       m_session.isEasyMode() ? QStringLiteral("Easy") : QStringLiteral("Advanced")));
    m_io.line(tr("Instrument: %1").arg(InstrumentCatalogue::displayName(m_session.instrument())));
    m_io.line(tr("Paper: %1, borders %2/%3/%4/%5 mm (left/top/right/bottom)")
                  .arg(paper, millimetres(Units::MillimetresFromMicrometres(s.borderLeft)), millimetres(Units::MillimetresFromMicrometres(s.borderTop)),
                       millimetres(Units::MillimetresFromMicrometres(s.borderRight)), millimetres(Units::MillimetresFromMicrometres(s.borderBottom))));
    m_io.line(tr("Patches: %1 per page, size %2 mm, separator %3 mm, %4 page(s)")
                  .arg(m_session.patchCountText(), m_session.patchSizeText(), m_session.separatorText())
                  .arg(s.numberOfPages));
    QStringList order{s.rowByRow ? tr("row by row") : tr("column by column")};
    if (s.invertHorizontal)
        order.append(tr("flipped horizontally"));
    if (s.invertVertical)
        order.append(tr("flipped vertically"));
    if (s.random)
        order.append(tr("random"));
    // The frame is reported from the settings, not from the option.
    if (s.hasVerificationFrame())
        order.append(tr("verification patches around every page"));
    m_io.line(tr("Order: %1").arg(order.join(QStringLiteral(", "))));
    // DCS is shown before the TIFF depth; PDF replaces either one below.
    QString format = m_dcs ? QStringLiteral("DCS (*.eps)")
                           : (m_sixteenBit ? QStringLiteral("TIFF 16 bit") : QStringLiteral("TIFF 8 bit"));
    if (m_pdf)
        format = QStringLiteral("PDF");
    m_io.line(tr("Output: %1, %2 dpi, module %3, application data folder %4")
                  .arg(format, m_dpiText,
                       o.module == BatchOptions::Module::Doc ? QStringLiteral("DOC") : QStringLiteral("Chart"),
                       native(m_session.environment().appDataFolder())));
}

// Lists the counts, then each finding on an indented line, to the out stream; errors reappear on
// the error stream in save().
void BatchDriver::printFindings()
{
    const QList<ValidationFinding> &findings = m_session.findings();
    const ValidationCounts counts = m_session.counts();
    m_io.line(tr("Validation: %1 error(s), %2 warning(s), %3 info(s)")
                  .arg(counts.errors)
                  .arg(counts.warnings)
                  .arg(counts.infos));
    for (const ValidationFinding &finding : findings) {
        QString kind;
        switch (finding.kind) {
        case ValidationFinding::eError: kind = tr("Error"); break;
        case ValidationFinding::eWarning: kind = tr("Warning"); break;
        // Any kind other than error or warning is shown as Info.
        default: kind = tr("Info"); break;
        }
        m_io.line(QStringLiteral("  ") + kind + QStringLiteral(": ") + finding.titledText());
    }
}

int BatchDriver::save(const BatchOptions &o)
{
    TargetSaveRequest request;
    request.dpiText = m_dpiText;
    request.docModule = o.module == BatchOptions::Module::Doc;
    request.dcs = m_dcs;
    request.pdf = m_pdf;
    request.sixteenBit = m_sixteenBit;
    request.comment = m_comment;

    // `overwrite` decides whether an existing target of the same name is replaced or the save is
    // declined.
    HeadlessTargetWriter writer(o.overwrite, m_io.outDevice(), m_io.errDevice());
    const TargetSaveResult result = m_session.save(request, writer);
    if (!result.saved()) {
        // Only a declined save gets the --overwrite hint; every unsaved result ends with the same
        // line and ExitFailed.
        if (result.status == TargetSaveResult::Declined)
            m_io.error(tr("The target %1 exists already; it was left as it was. Give --overwrite to replace it.")
                           .arg(quoted(m_session.settings().targetName)));
        m_io.error(tr("The target was not saved."));
        return BatchMode::ExitFailed;
    }

    // Every path the save reports is checked: the pages, then reference, preview, definition and
    // archive, then the charts.
    const QStringList files =
        result.pagePaths +
        QStringList{result.referencePath, result.previewPath, result.definitionPath, result.archivePath} +
        result.chartPaths;
    m_io.line(tr("Files written:"));
    bool complete = true;
    for (const QString &file : files) {
        const QFileInfo info(file);
        // An empty path also fails isFile(), so a path that was named but not produced counts as
        // missing.
        if (!info.isFile()) {
            m_io.error(tr("Missing after the save: %1").arg(native(file)));
            complete = false;
            continue;
        }
        m_io.line(QStringLiteral("  ") + native(info.absoluteFilePath()) + tr(" (%1 bytes)").arg(info.size()));
    }
    // A missing file comes before validation errors: ExitFailed, even though the save reported
    // success.
    if (!complete)
        return BatchMode::ExitFailed;
    // The counts after the save; errors do not stop the save but change the exit code.
    const int errors = m_session.counts().errors;
    if (errors > 0) {
        m_io.error(tr("The target was saved with %1 validation error(s):").arg(errors));
        for (const ValidationFinding &finding : m_session.findings()) {
            if (finding.kind == ValidationFinding::eError)
                m_io.error(QStringLiteral("  ") + finding.titledText());
        }
        // Exit 3 per the help text: saved, with errors listed on the error stream.
        return BatchMode::ExitSavedWithErrors;
    }
    return BatchMode::ExitSaved;
}

// The steps run in the window's order, and && stops at the first one that fails, which has set
// m_error through fail().
int BatchDriver::run(const BatchOptions &o)
{
    const bool ok = loadReference(o) && chooseMode(o) && chooseInstrument(o) && choosePaper(o) && setBorders(o) &&
                    setPageContent(o) && setOrder(o) && setPatchSettings(o) && setPatchCount(o) &&
                    setTargetInfo(o) && setOutputOptions(o);
    if (!ok) {
        m_io.error(m_error);
        // m_usage comes from that step's fail() call.
        return m_usage ? BatchMode::ExitUsage : BatchMode::ExitFailed;
    }
    // Printed only after every step succeeded and before the save, so the listing describes what
    // is then saved.
    printTarget(o);
    printFindings();
    return save(o);
}

// True when a file can be made in `folder` (made first when missing).
// Why files cannot be written into `folder` (made when missing); empty when they can.
QString folderProblem(const QString &folder)
{
    // The folder name is encoded with the local file-name encoding; an empty answer means the
    // folder exists or was made.
    const std::string why = FileOperations::MakeFolder(QFile::encodeName(folder).toStdString());
    if (!why.empty())
        return QString::fromLocal8Bit(why.c_str());
    // QTemporaryFile removes the probe when it goes out of scope, so the test leaves no file
    // behind.
    QTemporaryFile probe(folder + QStringLiteral("/.tessaro-batch-XXXXXX"));
    return probe.open() ? QString() : probe.errorString();
}

} // namespace

// Scans raw argv before any Qt parsing: --batch, --help or -h as a whole argument anywhere picks
// the command-line mode, while "--batch=1" or "-hx" does not.
bool BatchMode::isBatchInvocation(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // A null entry is skipped, not taken for the end of the list.
        if (!argv[i])
            continue;
        if (std::strcmp(argv[i], "--batch") == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

namespace {

// The handler that was in place before filterMessage; messages not dropped are passed to it.
QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // These two notices are dropped unless they come as critical or fatal messages; every other
    // message is passed on.
    if (type != QtCriticalMsg && type != QtFatalMsg &&
        (message.contains(QLatin1String("XDG_RUNTIME_DIR not set")) ||
         message.contains(QLatin1String("does not support propagateSizeHints"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void BatchMode::installMessageFilter()
{
    // Install once: a second call would store filterMessage as its own predecessor.
    previousHandler = qInstallMessageHandler(filterMessage);
}

QString BatchMode::helpText()
{
    // Uses the same addOptions as parse(), so the help lists every option of the table, followed
    // by the notes below.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Tessaro makes printable colour measurement targets. Without options it opens its window; with\n"
           "--batch it makes one target from the command line, with the same layout, validation and save\n"
           "as the window's \"Save Target\"."));
    addOptions(parser);
    QString text = parser.helpText();
    text += tr("\nOptions not given keep what the window shows after loading the reference: the instrument\n"
               "and papers restored from the user settings of the application data folder and the instrument's\n"
               "defaults. The flags (--random, --flip-*, --read-vertically, --verification-patches) are off unless given.\n"
               "The run prints the target, the validation findings (errors, warnings and infos with their\n"
               "titles and texts), every message the window would show, and the files written.\n"
               "\nExit status: 0 saved; 1 the reference could not be loaded, the target exists and --overwrite\n"
               "was not given, or a file could not be written; 2 a wrong option or option value; 3 saved, but\n"
               "the target has validation errors (they are printed to the error stream).\n"
               "\nExample:\n"
               "  Tessaro --batch --reference CMYK_1485.ref --instrument \"Tintora Vestra 8mm\" --paper A4 \\\n"
               "          --target-version 1.0 --format tiff16 --out ./out/Vantrel\n");
    return text;
}

// Fixed checks come first (syntax, --help, stray values, --batch, --reference), then each given
// option runs through its reader in table order; the first refusal returns Error, and `options` is
// written only on Run.
BatchMode::Parse BatchMode::parse(const QStringList &arguments, BatchOptions *options, QString *error)
{
    QCommandLineParser parser;
    addOptions(parser);
    auto bad = [error](const QString &text) {
        *error = text;
        return Parse::Error;
    };
    // Fails on an unknown option or a missing value, before any reader runs.
    if (!parser.parse(arguments))
        return bad(parser.errorText() + tr(" See --help."));
    // Checked before --batch, so a plain --help prints the help.
    if (parser.isSet(QStringLiteral("help")))
        return Parse::Help;
    if (!parser.positionalArguments().isEmpty())
        return bad(tr("Unexpected argument %1; every value belongs to an option. See --help.")
                       .arg(quoted(parser.positionalArguments().first())));
    if (!parser.isSet(QLatin1String(opt::batch)))
        return bad(tr("%1 is needed to make a target from the command line. See --help.").arg(dashed(opt::batch)));
    // Checked before any reader runs, so an empty --reference is caught here.
    if (!parser.isSet(QLatin1String(opt::reference)) || parser.value(QLatin1String(opt::reference)).isEmpty())
        return bad(tr("%1 is required: the reference file to make the target from.").arg(dashed(opt::reference)));

    BatchOptions o;
    for (const OptionSpec &option : optionTable()) {
        const QString name = QLatin1String(option.name);
        // Options not given, and --batch with no reader, are skipped.
        if (!option.read || !parser.isSet(name))
            continue;
        // Controls the window shows in Advanced mode only.
        if (option.advancedOnly && !o.advanced)
            return bad(tr("%1 is an Advanced mode setting; add --mode advanced.").arg(dashed(option.name)));
        // A reader that refuses has already set `error`.
        if (!option.read(option.valueName.isEmpty() ? QString() : parser.value(name), o, error))
            return Parse::Error;
    }
    *options = o;
    return Parse::Run;
}

// Help goes to `out` with the success status; a parse error goes to `err` with ExitUsage before
// any file is touched.
int BatchMode::main(const QStringList &arguments, QIODevice *out, QIODevice *err)
{
    const Output io(out, err);
    BatchOptions options;
    QString error;
    switch (parse(arguments, &options, &error)) {
    case Parse::Help:
        io.line(helpText());
        return ExitSaved;
    case Parse::Error:
        io.error(error);
        return ExitUsage;
    case Parse::Run:
        break;
    }
    return run(options, out, err);
}

// Checks that the reference exists and that the data folder can be written before a session
// starts; either failure exits ExitFailed.
int BatchMode::run(const BatchOptions &options, QIODevice *out, QIODevice *err)
{
    const Output io(out, err);
    const QFileInfo reference(options.reference);
    if (!reference.isFile()) {
        io.error(tr("The reference file %1 does not exist.").arg(native(reference.absoluteFilePath())));
        return ExitFailed;
    }

    SuitePlatform platform = SuitePlatform::standard();
    // --out replaces the application data folder, so the files go below it as the help describes;
    // a relative path is made absolute against the working directory.
    if (!options.outputFolder.isEmpty())
        platform.appDataOverride = QFileInfo(options.outputFolder).absoluteFilePath();
    const SuiteEnvironment environment(platform);
    const QString appData = environment.appDataFolder();
    // folderProblem also creates the folder when it is missing.
    if (const QString problem = folderProblem(appData); !problem.isEmpty()) {
        io.error(tr("The output folder %1 cannot be created or written: %2.").arg(native(appData), problem));
        return ExitFailed;
    }

    TargetSession session(environment);
    // Started before the driver's first step uses it.
    session.start();
    BatchDriver driver(session, io);
    const int code = driver.run(options);
    return code;
}
