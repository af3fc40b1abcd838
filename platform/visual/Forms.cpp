#include "Forms.h"

#include "Graphics.h"
#include "SysUtils.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace platform {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    title_ = QFileInfo(applicationName()).completeBaseName();
    // Forms, dialogs and the memo's document start from the library's font,
    // so a form in that font loads no other face.
    setFont(DesignFont(font(), kDefaultFontName, kDefaultFontPixelSize));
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

void TForm::setFontName(const QString& name)
{
    fontName_ = name;
    setFont(DesignFont(font(), name, 0));
}

void TForm::setFontPixelSize(int size)
{
    setFont(DesignFont(font(), QString(), size));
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
