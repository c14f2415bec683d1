// Paper list, its current index and the instrument's own paper.
#include "PaperCatalogue.h"

#include "TargetSettings.h"
#include "Units.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

// Only the settings pointer is kept; the current index starts at -1 and m_givenBorderLeft starts
// unset, so the first keepMinimumBorders reads the record's own left border.
PaperCatalogue::PaperCatalogue(TargetSettings *settings)
    : m_settings(settings)
{
}

QStringList PaperCatalogue::listTexts() const
{
    QStringList texts;
    // One text per paper in list order, so text i always belongs to paper i of `papers`.
    for (const PaperSize &paper : std::as_const(m_settings->papers))
        texts.append(paper.listText());
    return texts;
}

void PaperCatalogue::adoptSelectedPaper()
{
    const QList<PaperSize> &papers = m_settings->papers;
    // An empty list has no current paper; pageSize keeps whatever value it had.
    if (papers.isEmpty()) {
        m_currentIndex = -1;
        return;
    }
    const auto it = std::find_if(papers.cbegin(), papers.cend(),
                                 [](const PaperSize &p) { return p.selected; });
    // With no paper flagged, the first row becomes current; with several flagged, the lowest index
    // wins (flags false, true, true give index 1).
    m_currentIndex = it == papers.cend() ? 0 : static_cast<int>(it - papers.cbegin());
    const PaperSize &paper = papers.at(m_currentIndex);
    // Only the page size follows; m_currentPaper, the borders and m_selectionMade keep their
    // values.
    m_settings->pageSize = QSizeF(paper.width, paper.height);
}

bool PaperCatalogue::selectPaper(int index)
{
    QList<PaperSize> &papers = m_settings->papers;
    // An index out of range leaves the flags, the page size and the borders untouched.
    if (index < 0 || index >= papers.size())
        return false;
    // Afterwards exactly one paper carries the selected flag, the chosen one.
    for (int i = 0; i < papers.size(); ++i)
        papers[i].selected = (i == index);
    const PaperSize &paper = papers.at(index);
    m_settings->pageSize = QSizeF(paper.width, paper.height);
    // takeBorders records the paper's unraised left border as the given one before
    // keepMinimumBorders raises it, so one raise never feeds into the next.
    takeBorders(paper.borderLeft, paper.borderTop, paper.borderRight, paper.borderBottom);
    keepMinimumBorders();
    m_currentPaper = paper;
    m_currentIndex = index;
    // AddDefaultPaperSize and ResetPaperSizeSettings clear this flag first and read it afterwards,
    // to learn whether a selection happened during their call.
    m_selectionMade = true;
    return true;
}

void PaperCatalogue::keepMinimumBorders()
{
    // Only when no border was given yet does the record's current left border become the base.
    if (!m_givenBorderLeft)
        m_givenBorderLeft = m_settings->borderLeft;
    // The base is the given value, not the raised one: given 2000 um with a minimum of 5000 gives
    // 5000; if the minimum later drops to 1000, the border goes back to 2000.
    m_settings->borderLeft = std::max(*m_givenBorderLeft, m_settings->minimumLeftBorder());
}

void PaperCatalogue::takeBorders(double left, double top, double right, double bottom)
{
    // Stored unraised, so keepMinimumBorders can always start again from what was given.
    m_givenBorderLeft = left;
    m_settings->borderLeft = left;
    m_settings->borderTop = top;
    m_settings->borderRight = right;
    m_settings->borderBottom = bottom;
}

double PaperCatalogue::parseBorderMillimetres(const QString &text)
{
    bool ok = false;
    // The edits take C-locale decimals whatever the desktop language.
    const double mm = QLocale::c().toDouble(text.trimmed(), &ok);
    // Text that is not a number, and text such as "inf" or "nan" that parses to a non-finite
    // value, gives 0 um.
    if (!ok || !std::isfinite(mm))
        return 0;
    return Units::MicrometresFromMillimetres(mm);
}

QString PaperCatalogue::borderText(double micrometres)
{
    return QString::number(Units::MillimetresFromMicrometres(micrometres), 'g', 6);
}

void PaperCatalogue::setBorders(const QString &top, const QString &left, const QString &right,
                                const QString &bottom)
{
    // The edits come in as top, left, right, bottom while takeBorders takes left, top, right,
    // bottom; the reordering maps each edit to its border. No minimum raise is applied here.
    takeBorders(parseBorderMillimetres(left), parseBorderMillimetres(top), parseBorderMillimetres(right),
                parseBorderMillimetres(bottom));
}

bool PaperCatalogue::instrumentCanUseA4(const TargetSettings &s)
{
    // Desk counts as the Desk family only when none of Pendra, Vestra or Vestra zq is set as well.
    const bool deskFamily = s.deviceDesk && !s.devicePendra && !s.deviceVestra && !s.deviceVestrazq;
    return !deskFamily;
}

void PaperCatalogue::insertAtTop(const PaperSize &paper)
{
    // prepend moves every existing row one place down.
    m_settings->papers.prepend(paper);
    if (m_currentIndex >= 0)
        ++m_currentIndex; // the current paper stays current, now one row lower
    else
        selectPaper(0); // in an empty list the first paper becomes current
}

bool PaperCatalogue::removeAt(int index)
{
    QList<PaperSize> &papers = m_settings->papers;
    if (index < 0 || index >= papers.size())
        return false;
    papers.removeAt(index);
    // A row removed above the current one moves the current row up by one; a row removed below it
    // leaves the index alone.
    if (index < m_currentIndex) {
        --m_currentIndex;
    } else if (index == m_currentIndex) {
        // The paper now in that place (or the last one) becomes current, as a
        // new selection.
        m_currentIndex = -1;
        // When the list is left empty, the index stays -1 and nothing is selected. Removing the
        // current row 2 of 3 leaves 2 rows and selects index 1.
        if (!papers.isEmpty())
            selectPaper(std::min<int>(index, static_cast<int>(papers.size()) - 1));
    }
    return true;
}

bool PaperCatalogue::makeCurrent(int index)
{
    // Choosing the row that is already current is not a selection: it returns false and leaves
    // m_selectionMade as it is.
    if (index == m_currentIndex)
        return false;
    return selectPaper(index);
}

void PaperCatalogue::RecoverA4Paper()
{
    // A copy of the factory record with its flag cleared, so which paper is flagged stays the same
    // unless the list was empty, when insertAtTop selects it.
    PaperSize a4 = m_settings->paperA4;
    a4.selected = false;
    insertAtTop(a4);
}

PaperSize PaperCatalogue::instrumentPaper(const TargetSettings &s, DevOption instrument)
{
    // Pendra or Vestra wins over every other flag; Desk then gives the Desk paper unless Vestra zq
    // is also set; Vestra zq alone picks its textile paper only for the textile option.
    if (s.devicePendra || s.deviceVestra)
        return s.paperA4;
    if (s.deviceDesk)
        return s.deviceVestrazq ? s.paperA4 : s.paperTintoraDesk;
    if (s.deviceVestrazq)
        return instrument == DevOption::TintoraVestraZqTextile ? s.paperVestrazqTextile
                                                                    : s.paperVestrazq;
    // With no instrument flag set, the result is A4 too.
    return s.paperA4;
}

bool PaperCatalogue::AddDefaultPaperSize(DevOption instrument)
{
    // Cleared so that the return value reports only selections made during this call.
    m_selectionMade = false;
    QList<PaperSize> &papers = m_settings->papers;
    // Clears the flag of every paper equal to the previous current paper, duplicates included,
    // since equality ignores the flag.
    for (PaperSize &paper : papers) {
        if (paper == m_currentPaper)
            paper.selected = false;
    }

    PaperSize paper = instrumentPaper(*m_settings, instrument);
    paper.selected = true;
    m_currentPaper = paper;

    // indexOf uses PaperSize::operator==, so a paper with the same name, size and borders counts
    // as present whatever its flag.
    const qsizetype existing = papers.indexOf(paper);
    if (existing >= 0) {
        papers[existing].selected = true;
        // If that row is already current, makeCurrent returns false and this call reports no
        // selection, although the flag is set again.
        makeCurrent(static_cast<int>(existing));
    } else {
        m_settings->pageSize = QSizeF(paper.width, paper.height);
        insertAtTop(paper);
        // In a list that had rows, the inserted row is not current yet, so this selects it; in an
        // empty list insertAtTop has already selected it, this returns false and m_selectionMade
        // stays true.
        makeCurrent(0);
    }
    return m_selectionMade;
}

bool PaperCatalogue::ResetPaperSizeSettings(DevOption instrument)
{
    bool selected = false;
    const bool canUseA4 = instrumentCanUseA4(*m_settings);
    // A4 comes back only if it was taken out before and the instrument or advanced mode now allows
    // it; clearing m_a4Removed keeps it from being recovered twice.
    if (m_a4Removed && (canUseA4 || m_settings->advancedMode)) {
        m_selectionMade = false;
        RecoverA4Paper();
        selected = m_selectionMade;
        m_a4Removed = false;
    }
    if (!canUseA4 && !m_settings->advancedMode) {
        m_selectionMade = false;
        const PaperSize &a4 = m_settings->paperA4;
        // Walks backwards so that removeAt's row shifts skip no row; every copy equal to the
        // factory A4 goes, and m_a4Removed is set only if one was found.
        for (int i = static_cast<int>(m_settings->papers.size()) - 1; i >= 0; --i) {
            if (m_settings->papers.at(i) == a4) {
                removeAt(i);
                m_a4Removed = true;
            }
        }
        selected = selected || m_selectionMade;
    }
    // Always runs last, so the instrument's paper ends up current after any A4 recovery or
    // removal.
    const bool defaultSelected = AddDefaultPaperSize(instrument);
    return selected || defaultSelected;
}

bool PaperCatalogue::deletePaper(int index, DevOption instrument)
{
    if (!removeAt(index))
        return false;
    // A delete never leaves the list empty: the instrument's paper is added and selected, and its
    // selection result is not passed on.
    if (m_settings->papers.isEmpty())
        AddDefaultPaperSize(instrument);
    return true;
}

bool PaperCatalogue::addPaper(TargetSettings &settings, const PaperSize &paper)
{
    // Equality ignores the selected flag; appending at the end shifts no row, so no catalogue's
    // current index changes.
    if (settings.papers.contains(paper))
        return false;
    settings.papers.append(paper);
    return true;
}
