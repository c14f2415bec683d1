// Saving a session's target without a window.
#include "HeadlessTargetWriter.h"

#include "MessageLine.h"
#include "PagePainter.h"
#include "TargetSaver.h"

PrintedSaveQuestions::PrintedSaveQuestions(bool overwrite, QIODevice *messages, QIODevice *errors)
    : m_overwrite(overwrite), m_messages(messages), m_errors(errors)
{}

void PrintedSaveQuestions::refused(const QString &title, const QString &text)
{
    PrintLine(m_errors, MessageLine(title, text));
}

// Always yes: a target with validation errors is saved.
bool PrintedSaveQuestions::saveWithErrors(const QString &, const QString &)
{
    return true;
}

bool PrintedSaveQuestions::overwrite(const QString &title, const QString &text)
{
    // The question is printed with the answer given, for example "title: text Yes".
    PrintLine(m_messages, MessageLine(title, text) + (m_overwrite ? QStringLiteral(" Yes") : QStringLiteral(" No")));
    return m_overwrite;
}

void PrintedSaveQuestions::failed(const QString &title, const QString &text)
{
    PrintLine(m_errors, MessageLine(title, text));
}

void PrintedSaveQuestions::saved(const QString &title, const QString &text, const QString &)
{
    PrintLine(m_messages, MessageLine(title, text));
}

HeadlessTargetWriter::HeadlessTargetWriter(bool overwrite, QIODevice *messages, QIODevice *errors)
    : m_overwrite(overwrite), m_messages(messages), m_errors(errors)
{}

TargetSaveResult HeadlessTargetWriter::write(TargetSession &session, const TargetSaveRequest &request)
{
    // The live record is changed in place, so the scale set below is part of what is saved.
    TargetSettings &settings = session.liveRecord();
    PagePainter painter(settings);
    // The definition records the scale the page is shown at, as the window's does.
    settings.scaleFactor = painter.showAt(PagePainter::fittedSize(settings, QSize(kPageAreaWidth, kPageAreaHeight)));
    // Patches are set up only when the session has a reference; otherwise the page is painted
    // without them.
    if (session.reference())
        painter.setupPatches(session.reference(), session.placement());
    // The questions object lives on the stack for the whole save, which the saver uses by
    // reference.
    PrintedSaveQuestions questions(m_overwrite, m_messages, m_errors);
    TargetSaver saver(&painter, questions);
    return saver.write(session, request);
}
