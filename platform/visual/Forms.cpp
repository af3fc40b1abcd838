#include "Forms.h"

#include "SysUtils.h"

#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace platform {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    title_ = QFileInfo(applicationName()).completeBaseName();
    // The fonts the forms are designed with, and faces of the same metrics.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono", "Monospace"});
}

TApplication* Application()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept
{
    try {
        if (handler)
            handler();
    } catch (const std::exception& error) {
        if (TApplication* application = Application())
            application->ShowException(error);
        else
            qCritical("%s", error.what());
    }
}

void TApplication::ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(DisplayText(error.what())),
                    QMessageBox::Ok, activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TForm::TForm(QWidget* parent) : QWidget(parent), TComponent(nullptr) {}

void TForm::setBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    if (style == bsDialog)
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Window);
}

void TForm::setFontPixelSize(int size)
{
    QFont f = font();
    f.setPixelSize(size);
    setFont(f);
}

void TForm::setVisible(bool visible)
{
    // The size and place are settled once the whole description is read.
    if (visible && !placed_) {
        placed_ = true;
        if (borderStyle_ == bsDialog)
            setFixedSize(size());
        if (position_ == poScreenCenter && screen()) {
            // The frame is known here on some platforms only; elsewhere it
            // is taken as none.
            create();
            QRect frame(QPoint(), size());
            if (windowHandle())
                frame = frame.marginsAdded(windowHandle()->frameMargins());
            frame.moveCenter(screen()->geometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::setVisible(visible);
}

void TForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Controls that ignore a double-click pass it on to us; it is not ours.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        event->accept();
        TApplication::Dispatch(OnDblClick);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace platform
