#pragma once

#include "import/FiscalMemoryReader.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>

class QTextStream;

// How far the reading of a file has come, on the error output of a terminal: one
// line that rewrites itself, shown once the reading has taken longer than a
// while, so that a file that reads at once shows nothing; erased when the reading
// ends, before anything else is said. Nothing where the error output is no
// terminal (a log, a pipe): a line per step would only fill it.
class ProgressLine
{
public:
    ProgressLine(QTextStream &err, bool terminal, std::chrono::milliseconds after);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // The reader's progress: the share of the file read, 0 to 1.
    FiscalMemoryReader::Progress operator()(double share);
    // The reading ended: the line, if shown, is erased.
    void finish();

private:
    QTextStream &m_err;
    bool m_terminal;
    std::chrono::milliseconds m_after;
    QElapsedTimer m_since;
    int m_shown = -1; // the percentage the line shows; -1 while none is shown
    qsizetype m_width = 0; // the characters it takes
};
