// HeadlessTargetWriter: saves a session's target without a window, for the command line.
// The pages are painted by a PagePainter whose screen size is the page fitted into the main
// window's page area at its initial size, so a target saved here has the same files as one
// saved from the window. The save's boxes are printed as "title: text" lines
// (warnings and errors to the error stream); the overwrite question is answered from a
// flag. The header names no widget, so the command line needs none.
#pragma once

#include "TargetSession.h"

#include <QSize>

#include <memory>

class QIODevice;

class HeadlessTargetWriter : public TargetWriter
{
public:
    // The main window's page area at its initial size (986 x 816) on the offscreen
    // platform; the page is fitted into it as on screen.
    static constexpr int kPageAreaWidth = 612;
    static constexpr int kPageAreaHeight = 714;

    // `messages` and `errors` receive the printed boxes (standard output when null).
    HeadlessTargetWriter(bool overwrite, QIODevice *messages, QIODevice *errors);
    ~HeadlessTargetWriter() override;

    TargetSaveResult write(TargetSession &session, const TargetSaveRequest &request) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
