#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// Takes one file dragged onto a window, wherever on it the pointer is (over the
// boxes too, which would otherwise take its path as dropped text), and reports it
// once dropped. Anything else dragged (text, several files, a remote address) goes
// to the controls as before. It watches the window and its widgets, those made
// later (a cell editor) too, and nothing else.
class TFileDrop : public QObject
{
    Q_OBJECT

public:
    explicit TFileDrop(QWidget *window);

    // The local file a drag carries when it carries exactly one; empty otherwise.
    static QString fileOf(const QMimeData *data);

Q_SIGNALS:
    // Sent while the drop is under way: a receiver that does more than take the path
    // connects queued, so the program that the file came from is not held up.
    void fileDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QWidget *m_window;
};
