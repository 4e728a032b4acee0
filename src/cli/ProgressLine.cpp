#include "cli/ProgressLine.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

ProgressLine::ProgressLine(QTextStream &err, bool terminal, std::chrono::milliseconds after)
    : m_err(err)
    , m_terminal(terminal)
    , m_after(after)
{
    m_since.start();
}

ProgressLine::~ProgressLine()
{
    finish();
}

FiscalMemoryReader::Progress ProgressLine::operator()(double share)
{
    if (!m_terminal || m_since.elapsed() < m_after.count())
        return FiscalMemoryReader::Progress::Continue;
    const int percent = int(share * 100);
    if (percent != m_shown) {
        // The carriage return takes the cursor back to the line's start, where the
        // new figure covers the old one, which is never longer.
        const QString line = u"Lendo o arquivo: %1 %"_s.arg(percent);
        m_err << u'\r' << line << Qt::flush;
        m_shown = percent;
        m_width = std::max(m_width, line.size());
    }
    return FiscalMemoryReader::Progress::Continue;
}

void ProgressLine::finish()
{
    if (m_shown < 0)
        return;
    // Blanks over the line, and the cursor back at its start, for what comes next:
    // consoles that take no escape sequences take these.
    m_err << u'\r' << QString(m_width, u' ') << u'\r' << Qt::flush;
    m_shown = -1;
}
