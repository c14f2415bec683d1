// Saving a session's target without a window.
#include "HeadlessTargetWriter.h"

#include "PagePainter.h"
#include "TargetSaver.h"

namespace {

// Boxes of the save: warnings and errors to one stream, everything else to the other.
class SplitInteraction : public UserInteraction
{
public:
    SplitInteraction(bool overwrite, QIODevice *messages, QIODevice *errors)
        : m_messages(overwrite, messages),
          m_errors(overwrite, errors)
    {}

    int message(QWidget *parent, const MessageRequest &request) override
    {
        const bool problem = request.icon == QMessageBox::Critical || request.icon == QMessageBox::Warning;
        return (problem ? m_errors : m_messages).message(parent, request);
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QColor color(QWidget *, const QColor &, const QString &) override { return QColor(); }
    int execDialog(QDialog &dialog) override { return m_messages.execDialog(dialog); }
    bool openUrl(const QUrl &) override { return false; }

private:
    HeadlessUserInteraction m_messages;
    HeadlessUserInteraction m_errors;
};

} // namespace

struct HeadlessTargetWriter::Private
{
    Private(bool overwrite, QIODevice *messages, QIODevice *errors) : interaction(overwrite, messages, errors) {}

    SplitInteraction interaction;
};

HeadlessTargetWriter::HeadlessTargetWriter(bool overwrite, QIODevice *messages, QIODevice *errors)
    : d(std::make_unique<Private>(overwrite, messages, errors))
{}

HeadlessTargetWriter::~HeadlessTargetWriter() = default;

TargetSaveResult HeadlessTargetWriter::write(TargetSession &session, const TargetSaveRequest &request)
{
    TargetSettings &settings = session.settings();
    PagePainter painter(settings);
    const QSize shown = PagePainter::fittedSize(settings, QSize(kPageAreaWidth, kPageAreaHeight));
    painter.setScreenSize(shown);
    // The definition records the scale the page is shown at, as the window's does.
    settings.scaleFactor = PagePainter::scaleFor(settings, shown.width(), shown.height(), settings.scaleFactor);
    if (session.reference())
        painter.setupPatches(session.reference(), session.placement());
    TargetSaver saver(&painter, d->interaction);
    // Nobody could answer whether to save a target with errors; the caller reads them.
    TargetSaveRequest headless = request;
    headless.confirmErrors = false;
    return saver.write(session, headless);
}
