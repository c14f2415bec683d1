// HeadlessTargetWriter: saves a session's target without a window, for the command line.
// The pages are painted by a PagePainter whose screen size is the page fitted into the main
// window's page area at its initial size, so a target saved here has the same files as one
// saved from the window. The save's questions are answered from the options: a target with
// validation errors is saved (a script reads the printed errors and the exit status), and
// an existing one replaced only with `overwrite`. What the window would show in a box is
// printed as a line "title: text" (refusals and failures to the error stream), the
// overwrite question with its answer. The header names no widget, so the command line
// needs none.
#pragma once

#include "SaveQuestions.h"
#include "TargetSession.h"

#include <QSize>

class QIODevice;

// The save's questions answered from the command line's options, its boxes printed to
// `messages` and `errors` (nothing is printed to a null device).
class PrintedSaveQuestions : public SaveQuestions
{
public:
    PrintedSaveQuestions(bool overwrite, QIODevice *messages, QIODevice *errors);

    void refused(const QString &title, const QString &text) override;
    bool saveWithErrors(const QString &title, const QString &text) override;
    bool overwrite(const QString &title, const QString &text) override;
    void failed(const QString &title, const QString &text) override;
    void saved(const QString &title, const QString &text, const QString &folder) override;

private:
    bool m_overwrite;
    QIODevice *m_messages;
    QIODevice *m_errors;
};

class HeadlessTargetWriter : public TargetWriter
{
public:
    // The page area of a fresh main window (the window sizes itself for it); the page is
    // fitted into it as on screen.
    static constexpr int kPageAreaWidth = 612;
    static constexpr int kPageAreaHeight = 714;

    // `messages` and `errors` receive the printed lines (nothing is printed when null).
    HeadlessTargetWriter(bool overwrite, QIODevice *messages, QIODevice *errors);

    TargetSaveResult write(TargetSession &session, const TargetSaveRequest &request) override;

private:
    bool m_overwrite;
    QIODevice *m_messages;
    QIODevice *m_errors;
};
