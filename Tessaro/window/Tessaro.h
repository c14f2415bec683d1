// Tessaro's main window: shows one TargetSession (settings record, loaded reference,
// findings, placement) and the page painter. Each slot tells the session what the user
// changed and then brings the controls up to date from it.
//
// The sources are split by concern: Tessaro.cpp (construction, wiring, mode visibility,
// refresh, pages, counters, simple option slots), TessaroForm.cpp (the controls),
// TessaroReference.cpp (reference loading, channel colours, mode switch),
// TessaroLayout.cpp (instrument, papers, patch reset, findings), TessaroDialogs.cpp
// (paper, patch and warnings dialogs), TessaroPaint.cpp (page painter) and
// TessaroSave.cpp (save flow).
#pragma once

#include "DevOption.h"
#include "PaperCatalogue.h"
#include "PaperSize.h"
#include "ReferenceFileData.h"
#include "SuiteEnvironment.h"
#include "TargetSession.h"
#include "TargetSettings.h"
#include "TessaroForm.h"
#include "UserInteraction.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class ChannelsColorPicker;
struct InstrumentControls;
class QCloseEvent;
class TargetPage;

class Tessaro : public QMainWindow
{
    Q_OBJECT
public:
    // The instrument enumeration shared with the layout core.
    using DevOption = ::DevOption;

    // Builds the form, makes the connections and restores the user settings of
    // `environment`'s application data folder. `interaction` answers every modal question
    // (null: the toolkit's dialogs).
    explicit Tessaro(std::unique_ptr<UserInteraction> interaction = nullptr,
                     const SuiteEnvironment &environment = SuiteEnvironment::standard(),
                     QWidget *parent = nullptr);
    ~Tessaro() override;

    // Writes the user settings file; called once when the event loop has ended.
    bool saveUserSettings() const;

    TargetSession &targetSession() { return session; }
    const TargetSession &targetSession() const { return session; }
    const TargetSettings &targetSettings() const { return settings; }
    const ReferenceFileData *currentReference() const { return session.reference(); }
    QString currentReferencePath() const { return session.referencePath(); }
    const QList<ValidationFinding> &validationMessages() const { return session.findings(); }
    bool isEasyMode() const { return session.isEasyMode(); }
    int patchOrderFlags() const { return session.orderFlags(); }
    ChannelsColorPicker *channelsColorPicker() const { return channelsPicker; }
    const SuiteEnvironment &suiteEnvironment() const { return session.environment(); }
    UserInteraction &userInteraction() const { return *interaction; }
    const TessaroForm &form() const { return ui; }
    TargetPage *page() const { return targetPage; }
    const PaperCatalogue &papers() const { return paperCatalogue; }
    // The instrument of the combo's current entry; Custom when the entry holds none.
    DevOption currentDevice() const;

signals:
    void patchCountUpdated();

public slots:
    void selectReferenceFile();
    void modifyColorChannels();
    void toggleMode();
    void addNewPaper();
    void deletePaper();
    void changePatchSettings();
    void changePathcCountXY();
    void idFromRefFileSelected();
    void nameFromRefFileSelected();
    void addVerificationPatches();
    void targetNameChanged(const QString &text);
    void printerMediaChanged(const QString &text);
    void versionChanged(const QString &text);
    void autoPositioningSelected();
    void manualPositioningVestraSelected();
    void manualPositioningPendraSelected();
    void startingLinesTintoraDeskSelected();
    void aperture2mmSelected();
    void aperture6mmSelected();
    void aperture8mmSelected();
    void blackWhiteSeparatorsSelected();
    void autopositioningBordersSelected();
    void deviceSelected(int index);
    void paperSizeSelected(int index);
    void ResetPaperSizeSettings();
    void RecoverA4Paper();
    void AddDefaultPaperSize();
    void includeLeftHeaderSelected();
    void includeRightHeaderSelected();
    void referenceAreaSelected();
    void setPaperSizeSelected();
    void rowByRowSelected();
    void columnBycolumnSelected();
    void flipHorizontalSelected();
    void flipVerticalSelected();
    void randomSelected();
    void currentPageChanged();
    // Reloads the reference shown (a reload without the reset keeps the black ink).
    bool updateReferenceFile(bool resetToDefault = false);
    void onResetToDefault(bool redraw = true);
    void updateRefereceWithChannels();
    void previewRefereceWithChannels();

protected slots:
    void previewTarget();
    void showWarningsDialog();
    void saveTarget();
    void togglePS();
    void toggleTiff();
    void togglePdf();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Construction and wiring (Tessaro.cpp).
    void fixLeftPaneWidth();
    void sizeForPageArea();
    void installBorderValidators();
    void setupPageNavigation();
    void createConnections();
    // The controls from the session's record: texts, instrument, options, paper, borders,
    // mode and order.
    void showSettings();
    // The controls of the mode and of a loaded reference shown or hidden.
    void showModeVisibility();
    // The mode applied to the session (papers, instrument and its defaults), then shown.
    void applyMode();
    // The controls after a session refresh: findings, pages, value labels.
    void showRefresh();
    // The controls after an instrument's defaults: option boxes, papers, then showRefresh.
    void showInstrument();
    void updateValueLabels();
    void setPageLabel(int page, int count);
    bool hasReference() const { return session.hasReference(); }
    void setBorderEdits(double left, double top, double right, double bottom);
    void removeTempReference() const;

    // Reference loading (TessaroReference.cpp).
    // Loads the reference at `path`; on success the mode is applied and the window shows it.
    // A load that fails or is cancelled leaves the window as it was.
    bool openReference(const QString &path, bool resetToDefault);
    bool loadReference(const QString &path, bool resetToDefault);
    // Opens a saved target from its definition; false (with a box) when it cannot.
    bool openTargetDefinition(const QString &path);
    // The controls that follow a loaded reference.
    void showLoadedReference();
    void showResetToDefault();

    // Instrument, papers, layout and validation (TessaroLayout.cpp).
    void fillDeviceCombo();
    int deviceItem(DevOption option) const;
    void applyInstrumentControls(const InstrumentControls &controls);
    void fillPaperCombo();
    void syncPaperCombo();
    void showBorders();
    void showFindings();

    // Page painter (TessaroPaint.cpp).
    void createTargetPage();
    void updatePages();
    void showPainterPage(int page);
    void relabelPatches();
    void handReferenceToPainter();
    void fitPageIntoContainer();

    TessaroForm ui;
    std::unique_ptr<UserInteraction> interaction;
    TargetSession session;
    // The session's record and paper list, under the names the slots use.
    const TargetSettings &settings = session.settings();
    PaperCatalogue &paperCatalogue = session.papers();
    TargetPage *targetPage = nullptr; // child of pageHolder once the painter exists
    // The session's findings as the warnings dialog lists them.
    ChannelsColorPicker *channelsPicker = nullptr;
    bool channelsUpdated = false; // OK was chosen in the channel colour dialog shown last
};
