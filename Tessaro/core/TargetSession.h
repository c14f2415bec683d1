// TargetSession: one target being made, without widgets. It owns the settings record, the
// paper list's selection, the loaded reference, the validation findings and the placement
// of the sets on the pages, and runs what every change ends with: the layout, the
// validation and the placement (the refresh). The main window owns one session and shows
// it; the command line sets its options on a session directly. Saving goes through a
// TargetWriter, which the page-file part of the program provides.
//
// Glossary: refresh = layout run, validation, and with a reference loaded its
// verification frame and the placement; Easy / Advanced = the operation mode (Advanced
// offers the Custom instrument and the page, order and comment options).
#pragma once

#include "DevOption.h"
#include "InstrumentCatalogue.h"
#include "LayoutValidation.h"
#include "PaperCatalogue.h"
#include "PatchPlacement.h"
#include "SuiteEnvironment.h"
#include "TargetSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ReferenceFileData;
class TargetSession;

// What the session needs to ask or tell while it loads a reference. The window answers
// with its boxes and dialogs, the command line from its options.
class SessionQuestions
{
public:
    virtual ~SessionQuestions() = default;
    // A warning the load goes on after.
    virtual void warning(const QString &title, const QString &text) = 0;
    // Maximum ink % of the black built for a reference without a black ink, `preset`
    // offered; nullopt cancels the load.
    virtual std::optional<int> blackInkPercent(int preset) = 0;
};

// The save inputs besides the settings record.
struct TargetSaveRequest
{
    QString dpiText;         // resolution, decimal dpi as entered
    bool docModule = false;  // "Digital Output Control", else "Chart Measurement"
    bool dcs = false;        // DCS (*.eps) pages, else TIFF
    bool pdf = false;        // one PDF holding every page (wins over dcs)
    bool sixteenBit = false; // 16-bit TIFF samples (ignored for DCS)
    QString comment;
};

struct TargetSaveResult
{
    enum Status {
        Saved,       // every file and the archive written
        InvalidDpi,  // refused: the resolution is not a number in 1..5000
        InvalidName, // refused: the target name would leave the target folders
        Declined,    // overwriting an existing target was not confirmed
        Cancelled,   // saving with validation errors not confirmed, or cancelled while
                     // writing; no file under the target's names was changed
        Failed,      // something could not be written (errors), or nothing to save
    };

    Status status = Failed;
    QStringList errors;    // what could not be written, one line each
    QString targetsFolder; // paths of the files, as far as they were known
    QStringList pagePaths;
    QString referencePath;
    QString previewPath;
    QString definitionPath;
    QString archivePath;
    // The chart descriptions for ArgyllCMS beside the target (.ti1, .ti2), not in the
    // archive; none for a target of inks ArgyllCMS has no names for, and then why.
    QStringList chartPaths;
    QString noChartReason;

    bool saved() const { return status == Saved; }
};

// Writes the files of a target (pages, reference, preview, definition, archive).
class TargetWriter
{
public:
    virtual ~TargetWriter() = default;
    virtual TargetSaveResult write(TargetSession &session, const TargetSaveRequest &request) = 0;
};

class TargetSession : public QObject
{
    Q_OBJECT

public:
    enum class LoadStatus {
        Loaded,
        Unreadable,     // not a reference the readers take
        NoColourValues, // neither RGB, CMYK nor extra channels
        Cancelled,      // the black ink question was cancelled
    };

    explicit TargetSession(const SuiteEnvironment &environment = SuiteEnvironment::standard());
    ~TargetSession();
    TargetSession(const TargetSession &) = delete;
    TargetSession &operator=(const TargetSession &) = delete;

    const TargetSettings &settings() const { return m_settings; }
    // The record for the editors that change it field by field while the operator works:
    // the patch, patch count and new paper dialogs, the page's shown scale and the save's
    // own fields (resolution, comment, file names). A change that moves the layout is
    // followed by refresh(); everything else changes the record through edit() or a setter.
    TargetSettings &liveRecord() { return m_settings; }
    PaperCatalogue &papers() { return m_papers; }
    const PaperCatalogue &papers() const { return m_papers; }
    const SuiteEnvironment &environment() const { return m_environment; }

    // The one start-up of the window and the command line: saves a stop left half done
    // finished, the user settings restored, the mode applied and the instrument's defaults
    // taken (one refresh).
    void start();

    // User settings of the application data folder: restore picks the instrument (Custom
    // switches to Advanced mode and enables the aperture boxes), fills the paper list and
    // recomputes the minimum patch size.
    void restoreUserSettings();
    bool saveUserSettings() const;
    // Finishes the saves a stop left half done in the module folders (SaveTransaction), so
    // every target there is whole before the program shows or remakes one. A save that
    // cannot be finished stays for the next save, which names the reason.
    void recoverInterruptedSaves() const;
    bool aperturesEnabled() const { return m_aperturesEnabled; }

    // Operation mode.
    bool isEasyMode() const { return m_easyMode; }
    void setEasyMode(bool easy);
    // What a mode change and a load end with: with a reference, the instrument's papers
    // again and, in Easy mode, no Custom instrument (the entry before it takes its
    // place); then the instrument's defaults once more.
    void applyMode();
    // The question before Advanced mode is left for Easy mode.
    static QString modeQuestionTitle();
    static QString easyModeQuestionText();

    // Instrument: its defaults (option states, papers), then a refresh. Returns the states
    // of the option boxes, kept as instrumentControls().
    const InstrumentControls &selectInstrument(DevOption option);
    DevOption instrument() const { return m_instrument; }
    // Sets the instrument without applying its defaults (a restored selection).
    void setInstrument(DevOption option) { m_instrument = option; }
    const InstrumentControls &instrumentControls() const { return m_controls; }
    // Instrument entries offered in the current mode.
    QList<InstrumentEntry> instrumentEntries() const;

    // Reference. The path is the file the reference was loaded from (a ".temp" copy while
    // channel colours are previewed); empty while no reference is loaded.
    QString referencePath() const { return m_referencePath; }
    bool hasReference() const { return m_reference != nullptr; }
    ReferenceFileData *reference() const { return m_reference.get(); }
    void setReadVertically(bool on) { m_readVertically = on; }
    bool readVertically() const { return m_readVertically; }

    // Loads the reference at `path`. Nothing of the session changes unless the load
    // succeeds: after an unreadable file, a reference without colour values or a cancelled
    // black ink question the reference, its path, the settings and the placement are as
    // they were. With `reset` a reference without black asks for its ink, and the patch
    // settings go back to the instrument's defaults; without it the maximum ink of the
    // current reference is kept (a reload). On success the reference replaces the old one,
    // the target is named after the file, the colour flags and patch count follow the
    // file, and the session refreshes.
    LoadStatus loadReference(const QString &path, bool reset, SessionQuestions &questions);
    // Opens a saved target: reads its XML target definition (TargetDefinitionReader),
    // loads the reference saved with it (the definition's "referenceFile", relative to the
    // module folder above the definition's folder) and restores mode, instrument, paper,
    // borders, patch grid, options and texts, so the same target can be made again.
    // Unreadable with loadErrorMessage() naming the file and element when the definition
    // or its reference cannot be taken; the session is then left as it was.
    LoadStatus loadDefinition(const QString &path, SessionQuestions &questions);
    // Whether `path` looks like a target definition (".xml") rather than a reference.
    static bool isDefinitionPath(const QString &path);
    // Maximum ink % the black ink question offers.
    static constexpr int kBlackInkPreset = 80;
    // The box texts of a failed load.
    static QString loadErrorTitle();
    static QString loadErrorText(LoadStatus status);
    // The box text of the last failed load with the reader's reason (file and line or
    // element) under it, when the reader gave one.
    QString loadErrorMessage(LoadStatus status) const;
    // "RGB", "CMYK", "CMYK + NColor: 3", "NColor: 6" or "none".
    QString colourSpaceText() const;
    // Whether the reference has extra inks but no CMYK, so only DCS pages can hold it.
    bool needsDcs() const;
    // The spectral library of the application data folder, installed from the program's
    // own copy when missing.
    QString spectralLibraryPath() const;

    // onResetToDefault without controls: patch size, separators, wishes and order.
    void resetToDefault();
    // Random order of the reference's sets (file order when off), then a refresh.
    void setRandom(bool on);
    // A layout option the operator switches (a flag of the record), then a refresh.
    void setOption(bool TargetSettings::*option, bool on);
    // An aperture box of the Custom instrument (InstrumentCatalogue::setAperture), then a
    // refresh.
    void setAperture(InstrumentCatalogue::Aperture aperture, bool on);
    // Patch recognition borders (InstrumentCatalogue::setAutopositioningBorders), then a
    // refresh; whether the black / white separators may be chosen.
    bool setAutopositioningBorders(bool on);
    // Target info, at most the lengths of TargetLimits (longer text is cut), then a refresh.
    void setTargetName(const QString &text);
    void setTargetVersion(const QString &text);
    void setPrinterMedia(const QString &text);

    // Changes the record through `change`, then one refresh: the door for values checked
    // elsewhere (the command line's options, the paper list's borders).
    void edit(const std::function<void(TargetSettings &)> &change);
    // Layout, validation and placement; announced by changed().
    void refresh();
    const QList<ValidationFinding> &findings() const { return m_findings; }
    ValidationCounts counts() const { return LayoutValidation::counts(m_findings); }
    const PatchPlacement &placement() const { return m_placement; }
    int orderFlags() const { return m_orderFlags; }

    // The value labels: "18x14", "5.50x5.50" (patch size mm), "0.50x0.50" (separators).
    QString patchCountText() const;
    QString patchSizeText() const;
    QString separatorText() const;

    // Saves through `writer`; the record keeps the resolution, comment and file names of
    // the save.
    TargetSaveResult save(const TargetSaveRequest &request, TargetWriter &writer);

signals:
    // The layout, findings and placement were made again (every refresh).
    void changed();

private:
    bool initSpectralModel(ReferenceFileData &data, SessionQuestions &questions) const;
    // Reads and checks the reference at `path` into `data`; nothing of the session changes.
    LoadStatus readReference(const QString &path, bool vertical, SessionQuestions &questions,
                             std::unique_ptr<ReferenceFileData> &data);
    // Makes `data` the session's reference, loaded from `path`, and refreshes.
    void takeReference(std::unique_ptr<ReferenceFileData> data, const QString &path);
    // The positions of the saved reference `saved` that hold a printed set (the others are
    // filler rows), checked against the placement of the saved `layout` of `patchCount`
    // sets; false with the reason when they do not fit.
    static bool findPrintedPositions(ReferenceFileData &saved, const TargetSettings &layout, int patchCount,
                                     std::vector<int> &printedAt, QString &why);
    // Drops the filler rows of the loaded saved reference: set j is the one printed at
    // position printedAt[j].
    // findPrintedPositions for a layout with a verification frame: the saved reference holds
    // a row for every cell and names how many are patches; the patches' rows in the order
    // they fill the inner cells.
    static bool findFramedPositions(const ReferenceFileData &saved, const TargetSettings &layout,
                                    std::vector<int> &printedAt, QString &why);
    void keepPrintedSets(const std::vector<int> &printedAt);
    // After a saved target's reference was placed: its sets back in the order that puts
    // each where it was printed; false (the order left as it is) when the placement has no
    // one place per set.
    bool restoreSetOrder(const std::vector<int> &printedAt);

    SuiteEnvironment m_environment;
    TargetSettings m_settings;
    QString m_loadReason; // the reader's reason for the last failed load
    PaperCatalogue m_papers{&m_settings};
    std::unique_ptr<ReferenceFileData> m_reference;
    QString m_referencePath;
    bool m_readVertically = false;
    bool m_easyMode = true;
    bool m_aperturesEnabled = false;
    DevOption m_instrument = DevOption::Custom;
    InstrumentControls m_controls{};
    QList<ValidationFinding> m_findings;
    PatchPlacement m_placement;
    int m_orderFlags = RowByRow;
};
