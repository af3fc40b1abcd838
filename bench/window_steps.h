// What the window benchmarks share: the offscreen platform and a way to
// wait for the first paint.
#pragma once

#include "FKorvane.h"


#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <string>

namespace bench {

// The offscreen platform unless one is asked for.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Quits the event loop once the widget has painted for the first time: the
// window is then shown with its content.
class QuitOnFirstPaint : public QObject {
public:
    explicit QuitOnFirstPaint(QWidget& widget) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

}  // namespace bench
