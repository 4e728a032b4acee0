#include "ui/WindowScale.h"

#include "ui/FormLayout.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace WindowScale {

qreal fitting(qreal screenScale, QSize freeArea)
{
    // A pixel to spare: at a fractional scale, Qt rounds the free area to its pixels.
    const auto fits = [freeArea](qreal scale) {
        return (FormLayout::FormWidth + 1) * scale <= freeArea.width()
            && (FormLayout::ChooserMinimumHeight + 1) * scale <= freeArea.height();
    };
    if (screenScale <= 1 || fits(screenScale))
        return screenScale;
    for (qreal scale = std::ceil(screenScale * 4 - 1) / 4; scale > 1; scale -= 0.25) {
        if (fits(scale))
            return scale;
    }
    return 1;
}

std::unique_ptr<QApplication> startApplication(int &argc, char **argv)
{
    // Qt takes its own options out of the arguments; a second start needs them all.
    const int count = argc;
    const std::vector<char *> arguments(argv, argv + argc + 1);
    auto application = std::make_unique<QApplication>(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return application;
    const qreal screenScale = screen->devicePixelRatio();
    const qreal scale = fitting(screenScale, (QSizeF(screen->availableGeometry().size()) * screenScale).toSize());
    if (qFuzzyCompare(scale, screenScale))
        return application;

    application.reset();
    argc = count;
    std::copy(arguments.begin(), arguments.end(), argv);
    // The global factor multiplies the screen's own, and the one the program was given.
    static constexpr char GlobalFactor[] = "QT_SCALE_FACTOR";
    const std::optional<QByteArray> given
        = qEnvironmentVariableIsSet(GlobalFactor) ? std::optional(qgetenv(GlobalFactor)) : std::nullopt;
    bool valid = false;
    const double givenFactor = given ? given->toDouble(&valid) : 1;
    const double factor = valid && givenFactor > 0 ? givenFactor : 1;
    qputenv(GlobalFactor, QByteArray::number(factor * scale / screenScale, 'g', 12));
    application = std::make_unique<QApplication>(argc, argv);
    if (given)
        qputenv(GlobalFactor, *given);
    else
        qunsetenv(GlobalFactor);
    return application;
}

} // namespace WindowScale
