#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QFont;
class QWidget;

// Work a window does for the operator's first command while he looks at it: once its
// first paint is on the screen, when the event loop has nothing else to do, each
// task runs once, in the order given. What the window shows first waits for none of
// them.
class TIdleStart : public QObject
{
public:
    TIdleStart(QWidget *window, std::vector<std::function<void()>> tasks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<std::function<void()>> m_tasks;
};

// The characters that boxes and lists show, laid out and drawn once in a widget's
// font as its window draws them, so that the first text shown in them does not wait
// for the shapes and pictures of its characters.
void layOutCharacters(const QWidget *widget);
