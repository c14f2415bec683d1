// Suite folders, suite settings, daily logs and temporary files.
#include "SuiteEnvironment.h"

#include "TargetDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

// Works out where the suite keeps its data and gives out paths and setting values under it. A
// SuitePlatform holds the documents, temp and application folders, an optional clock and an
// optional data-folder override, and a SuiteEnvironment built on it derives everything else. The
// default data folder is the documents folder, then the maker folder, then a name read from a file
// three levels above the executable's folder. The settings file always lives in that default
// folder. The data folder actually used comes from the override, else the settings entry, else the
// default, and module folders, dated log files and temporary files are placed from these results.
const char *const SuiteEnvironment::SuiteDisplayName = "Quorvane Vantrel";
const char *const SuiteEnvironment::SuiteVersion = "4.7.19";
const char *const SuiteEnvironment::MakerFolder = "Quorvane/";
const char *const SuiteEnvironment::SuiteFolderDefault = "Vantrel";
const char *const SuiteEnvironment::FolderNameFile = "vantrel.ini";
const char *const SuiteEnvironment::SettingsFileSuffix = ".ini";
const char *const SuiteEnvironment::TempNameStem = "/vttemp";

namespace {

// Longest first line of "vantrel.ini" taken as a folder name.
constexpr qint64 kMaxFolderNameLine = 4096;

// One row of the settings table: the INI key, and the value suiteSetting returns when the file
// lacks that key; an invalid QVariant makes QSettings::value return an invalid variant too.
struct SettingKey
{
    const char *key;
    QVariant defaultValue; // invalid = no default
};

// Key numbers of the suite settings file; the number is the index.
const SettingKey *settingKeys(int *count)
{
    // A function-local static, so the table with its QVariant members is built once on first call.
    // Its order fixes each key number: index 5, for example, is WizardMode with default Easy.
    // Inserting or reordering rows renumbers every later key, so the numbers callers pass would
    // then name other keys.
    static const SettingKey keys[] = {
        {"RGB_Profiler/Program", QString()},
        {"CMYK_Profiler/Program", QString()},
        {"Tintora/DensityCorrFactorA", 1.0},
        {"Tintora/Use_Transmission_Contrast_Adaptation", false},
        {"Tintora/ComPort", 0},
        {"WizardMode", QStringLiteral("Easy")},
        {"CurrentMeasureJob", QVariant()},
        {"AppDataPath", QVariant()}, // default computed per run
        {"Tintora/Disable_Binary_File_Generation", QVariant()},
        {"Connect_on_startup", true},
        {"Use_Cloud_Connection", false},
        {"TcpIP/Enable", false},
        {"TcpIP/Port", 9760},
        {"TcpIP/IP", QStringLiteral("169.254.1.1")}, // instrument's link-local address
        {"DemoInstrument", 0},
        {"Options/ShowStatistics", QVariant()},
        {"Options/DeskExplorer", QVariant()},
        {"Options/ScreenshotViewer", QVariant()},
        {"Options/Qualify", QVariant()},
        {"DeskFolders/DateTime", QVariant()},
        {"DeskFolders/TreeViewGeometry", QVariant()},
        {"Options/AutoReportGeneration", true},
        {"Tintora/ConnType", 1},
        {"Tintora/Baudrate", 0},
        {"Language", QString()},
        {"AppDataPathChange", QString()},
        {"AppDataMoveContent", true},
        {"AppDataVersion", QString()},
        {"Instrument/SerialNumber", QString()},
        {"Instrument/ModelName", QString()},
        {"Instrument/ModuleNumber", QString()},
        {"SOAP/Account", QString()},
        {"SOAP/Password", QString()},
        {"SOAP/Url", QString()},
        {"InternetConnection", true},
        {"ShowMeasurementConditionWarnings", 0},
        {"Options/Enable_TransmissionWorkflow", false},
    };
    *count = int(sizeof(keys) / sizeof(keys[0]));
    // The array is static, so the returned pointer stays valid for the whole run, and the count
    // taken from its size grows with every added row.
    return keys;
}

// Takes the path by value so the in-place replace works on a copy; every backslash becomes a
// slash, e.g. C:\Users\x becomes C:/Users/x, so joined paths use one separator.
QString forwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// Captures the real machine's folders; the clock and the data-folder override stay unset, so the
// time comes from TargetDateTime and the settings decide the data folder.
SuitePlatform SuitePlatform::standard()
{
    SuitePlatform platform;
    platform.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    platform.tempFolder = QDir::tempPath();
    // Without an application object the executable's folder is unknown; the
    // folder-name file is then simply not found.
    if (QCoreApplication::instance())
        platform.applicationFolder = applicationFolderOf(QCoreApplication::applicationDirPath());
    return platform;
}

// Goes three levels up from the executable's folder; cleanPath resolves the .. parts lexically,
// e.g. /opt/s/a/b/c becomes /opt/s. Empty input stays empty, so no folder-name file is looked for.
QString SuitePlatform::applicationFolderOf(const QString &executableFolder)
{
    if (executableFolder.isEmpty())
        return QString();
    return QDir::cleanPath(executableFolder + QStringLiteral("/../../.."));
}

SuiteEnvironment::SuiteEnvironment(SuitePlatform platform)
    : m_platform(std::move(platform))
{
}

// The static is created on the first call, so the platform captured then serves the rest of the
// run.
const SuiteEnvironment &SuiteEnvironment::standard()
{
    static const SuiteEnvironment environment(SuitePlatform::standard());
    return environment;
}

// An injected clock wins; otherwise TargetDateTime is used, so SOURCE_DATE_EPOCH fixes log stamps
// as well.
QDateTime SuiteEnvironment::currentDateTime() const
{
    return m_platform.now ? m_platform.now() : TargetDateTime();
}

// Reads only the first line, at most kMaxFolderNameLine bytes, trimmed of white space; a missing
// or unopenable file or a blank line falls back to the built-in name. The file is read again on
// every call.
QString SuiteEnvironment::suiteFolderName() const
{
    if (!m_platform.applicationFolder.isEmpty()) {
        QFile file(m_platform.applicationFolder + QLatin1Char('/') + QLatin1String(FolderNameFile));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QString line = QString::fromUtf8(file.readLine(kMaxFolderNameLine)).trimmed();
            if (!line.isEmpty())
                return line;
        }
    }
    return QString::fromLatin1(SuiteFolderDefault);
}

QString SuiteEnvironment::defaultAppDataFolder() const
{
    // Computed once per environment and kept in the cached member, so later edits of the
    // folder-name file do not move the default during the run.
    if (!m_defaultAppDataFolder) {
        // Only the documents part and the maker folder go through forwardSlashes; MakerFolder ends
        // in a slash, so the folder name is appended directly after it.
        const QString base = forwardSlashes(m_platform.documentsFolder + QLatin1Char('/')
                                            + QLatin1String(MakerFolder));
        m_defaultAppDataFolder = base + suiteFolderName();
    }
    return *m_defaultAppDataFolder;
}

// Built on the default folder rather than on appDataFolder, because appDataFolder itself reads its
// path from this file through suiteSetting.
QString SuiteEnvironment::suiteSettingsFile() const
{
    return defaultAppDataFolder() + QLatin1Char('/') + QLatin1String(SuiteDisplayName)
           + QLatin1String(SettingsFileSuffix);
}

// Numbers outside the table map to the key UserData instead of failing; suiteSetting then reads
// that entry with no default.
QString SuiteEnvironment::suiteSettingKey(int keyNumber)
{
    int count = 0;
    const SettingKey *keys = settingKeys(&count);
    if (keyNumber >= 0 && keyNumber < count)
        return QString::fromLatin1(keys[keyNumber].key);
    return QStringLiteral("UserData");
}

QVariant SuiteEnvironment::suiteSetting(int keyNumber) const
{
    int count = 0;
    const SettingKey *keys = settingKeys(&count);
    QVariant defaultValue;
    // The data-path default depends on this run's folders, so it is computed here; the table's
    // entry for it is invalid.
    if (keyNumber == eSettingAppDataPath)
        defaultValue = defaultAppDataFolder();
    else if (keyNumber >= 0 && keyNumber < count)
        defaultValue = keys[keyNumber].defaultValue;

    // Opens the INI file on every lookup, so each value reflects the file as it is now; a missing
    // file or key yields the default.
    const QSettings settings(suiteSettingsFile(), QSettings::IniFormat);
    return settings.value(suiteSettingKey(keyNumber), defaultValue);
}

QString SuiteEnvironment::appDataFolder() const
{
    // An override from the platform beats both the settings entry and the default.
    if (!m_platform.appDataOverride.isEmpty())
        return forwardSlashes(m_platform.appDataOverride);
    const QString path = suiteSetting(eSettingAppDataPath).toString();
    // An empty entry would put every file at the root of the file system.
    if (path.isEmpty())
        return forwardSlashes(defaultAppDataFolder());
    return forwardSlashes(path);
}

QString SuiteEnvironment::moduleName(int module)
{
    switch (module) {
    case eModuleSpot: return QStringLiteral("Spot");
    case eModuleChart: return QStringLiteral("Chart");
    case eModuleDOC: return QStringLiteral("DOC");
    case eModuleQualify: return QStringLiteral("Qualify");
    case eModuleDQC: return QStringLiteral("DQC");
    case eModuleImageQ: return QStringLiteral("ImageQ");
    default: return QString();
    }
}

// An unknown module number gives an empty path. Otherwise the folder, e.g. data folder + /Chart/ +
// subFolder, is created with all its parents, and a failed mkpath also gives empty, so callers
// must test for an empty result.
QString SuiteEnvironment::moduleFolder(int module, const QString &subFolder) const
{
    const QString name = moduleName(module);
    if (name.isEmpty())
        return QString();
    const QString path = appDataFolder() + QLatin1Char('/') + name + QLatin1Char('/') + subFolder;
    if (!QDir().mkpath(path))
        return QString();
    return path;
}

QString SuiteEnvironment::logKindName(int kind)
{
    switch (kind) {
    case eErrorLog: return QStringLiteral("ErrorLog");
    case eMessageLog: return QStringLiteral("MessageLog");
    case eTintoraLog: return QStringLiteral("TintoraLog");
    case eFirmwareUpdateLog: return QStringLiteral("FirwareUpdate");
    default: return QString();
    }
}

// One file per day and kind: a day D and eErrorLog give data folder + /Log/D ErrorLog.txt with D
// as yyyy-MM-dd; an unknown kind leaves the kind part empty.
QString SuiteEnvironment::logFilePath(int kind, const QDate &day) const
{
    return appDataFolder() + QStringLiteral("/Log/") + day.toString(QStringLiteral("yyyy-MM-dd"))
           + QLatin1Char(' ') + logKindName(kind) + QStringLiteral(".txt");
}

// The time is taken once, so the file chosen and the stamp written agree even across midnight.
// True only when the whole line was written and flushed.
bool SuiteEnvironment::logLine(const QString &text, int kind) const
{
    try {
        const QDateTime now = currentDateTime();
        if (!QDir().mkpath(appDataFolder() + QStringLiteral("/Log")))
            return false;
        QFile file(logFilePath(kind, now.date()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        // The stamp uses Qt's text formats for date and time, and the line is encoded as UTF-8
        // before writing.
        const QString line = now.date().toString(Qt::TextDate) + QLatin1Char(' ')
                             + now.time().toString(Qt::TextDate) + QStringLiteral(" - ") + text
                             + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        return file.write(bytes) == bytes.size() && file.flush();
    } catch (...) {
        // Logging must never take the program down.
        return false;
    }
}

// The file is left on disk (auto-removal off) and closed, and its path is returned, so removing it
// is up to the caller. Failure to create gives an empty name. A suffix .txt gives the temp folder,
// vttemp, six random characters, then .txt.
QString SuiteEnvironment::tempFileName(const QString &suffix) const
{
    // Created exclusively by the template, so no other process can slip a file or
    // link in under the same name between choosing it and opening it.
    const QString folder = m_platform.tempFolder.isEmpty() ? QDir::tempPath() : m_platform.tempFolder;
    QTemporaryFile file(folder + QLatin1String(TempNameStem) + QStringLiteral("XXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QString name = file.fileName();
    file.close();
    return name;
}
