// Saving a session's target on a page painter that is never shown.
#include "HeadlessTargetWriter.h"

#include "TargetPage.h"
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
    TargetPage page(nullptr, &session.settings());
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.fitIntoContainer(QSize(kPageAreaWidth, kPageAreaHeight));
    // A page never shown gets no resize event; the scale is needed before the grid.
    page.scaleToSize(page.width(), page.height());
    if (session.reference())
        page.setupPatches(session.reference(), session.placement());
    TargetSaver saver(&page, d->interaction);
    // Nobody could answer whether to save a target with errors; the caller reads them.
    TargetSaveRequest headless = request;
    headless.confirmErrors = false;
    return saver.write(session, headless);
}
