#include "Forms.h"

#include "Graphics.h"
#include "Handlers.h"
#include "Language.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <string_view>
#include <utility>

namespace platform {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    title_ = QFileInfo(applicationName()).completeBaseName();
    // Qt 6.4 splits a blended fill of 96 rows or more (the memo's scroll bar
    // has six: its gradients and translucent edges) into tasks for the global
    // thread pool, which starts threads for them; the program gives the pool
    // no work of its own.
    // One worker: 1 thread started instead of 4 to 6, the bar painted in 1.2 ms, not 2.0.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Debian's qt6-translations-l10n; without it Qt's dialogs stay English.
    if (CurrentLanguage() == Language::French) {
        if (qtWords_.load("qtbase_fr", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installTranslator(&qtWords_);
        installTranslator(&qtGaps_);  // asked first, it answers only its own words
    }
    // Forms, dialogs and the memo's document start from the library's font,
    // so a form in that font loads no other face.
    setFont(DesignFont(font(), kDefaultFontName, kDefaultFontPixelSize));
    // Read where the resource keeps them: no file object, no copy.
    QIcon icon;
    for (QDirIterator images(kIconFolder, QDir::Files); images.hasNext();) {
        const QResource resource(images.next());
        const int size = images.fileInfo().baseName().toInt();
        const QByteArray bytes = resource.uncompressedData();
        if (size <= 0 || bytes.size() != qsizetype{size} * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar*>(bytes.constData()), size, size, size * 4,
                           QImage::Format_RGBA8888_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull())
        setWindowIcon(icon);
}

// What a file dialog's list says of a name that is no file: its type
// column, where Debian's qtbase_fr leaves "Folder" in English.
QString TApplication::FrenchGaps::translate(const char* context, const char* source, const char*, int) const
{
    if (!context || !source || std::string_view(context) != "QAbstractFileIconProvider")
        return {};
    static constexpr std::pair<std::string_view, const char*> kWords[] = {
        {"Drive", "Lecteur"}, {"Folder", "Dossier"}, {"File Folder", "Dossier de fichiers"},
        {"Shortcut", "Raccourci"}, {"Unknown", "Inconnu"},
    };
    for (const auto& [english, french] : kWords)
        if (english == source)
            return QString::fromUtf8(french);
    return {};
}

TApplication* Application()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept
{
    RunHandler(handler, [](const std::exception& error) {
        if (TApplication* application = Application())
            application->ShowException(error);
        else
            qCritical("%s", error.what());
    });
}

void TApplication::Post(std::function<void()> handler)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [handler = std::move(handler)] { Dispatch(handler); });
}

void TApplication::SetDesktopEntry(const std::string& name)
{
    setDesktopFileName(QString::fromStdString(name));
}

void TApplication::ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(ExceptionText ? ExceptionText(error) : DisplayText(error.what())),
                    QMessageBox::Ok, activeWindow());
    // A name or a path may hold "<B>": shown as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::ShowWarning(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, title_, QString::fromStdString(text), QMessageBox::Ok, activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TForm::TForm(QWidget* parent) : QWidget(parent), TComponent(nullptr)
{
    setAcceptDrops(true);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TForm::TForm(const TFormDescription& description, QWidget* parent) : TForm(parent)
{
    setObjectName(QString::fromUtf8(description.name));
    resize(description.clientWidth, description.clientHeight);
    setWindowTitle(QString::fromUtf8(description.caption));
    if (*description.fontName)
        setFontName(QString::fromUtf8(description.fontName));
    if (description.fontPixelSize > 0)
        setFontPixelSize(description.fontPixelSize);
    setBorderStyle(description.dialogFrame ? bsDialog : bsSizeable);
    setPosition(description.screenCenter ? poScreenCenter : poDesigned);
    for (const TControlDescription& control : description.controls) {
        QWidget* widget = nullptr;
        if (control.kind == TControlKind::Button) {
            auto* button = new TButton(this);
            button->setText(QString::fromUtf8(control.caption));
            widget = button;
        } else {
            auto* memo = new TMemo(this);
            if (*control.fontName)
                memo->setFontName(QString::fromUtf8(control.fontName));
            if (control.fontPixelSize > 0)
                memo->setFontPixelSize(control.fontPixelSize);
            memo->setVerticalScrollBarPolicy(control.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            memo->setHorizontalScrollBarPolicy(control.horizontalScrollBar ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
            memo->setTabChangesFocus(!control.wantTabs);
            memo->setLineWrapMode(control.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            widget = memo;
        }
        widget->setObjectName(QString::fromUtf8(control.name));
        widget->setGeometry(control.left, control.top, control.width, control.height);
    }
    QWidget* previous = nullptr;
    for (const char* name : description.tabOrder) {
        QWidget* next = findChild<QWidget*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
        if (previous && next)
            setTabOrder(previous, next);
        previous = next;
    }
}

TButton* TForm::Button(const char* name) const
{
    return findChild<TButton*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

TMemo* TForm::Memo(const char* name) const
{
    return findChild<TMemo*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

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

namespace {

// The first local file a drag carries, in the file system's encoding; empty
// when it carries none.
std::string DraggedFile(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return QFile::encodeName(url.toLocalFile()).toStdString();
    return {};
}

}  // namespace

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    if (!OnDropFile || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QWidget::eventFilter(watched, event);
    // Drag enter and drag move events are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    const std::string path = DraggedFile(drop->mimeData());
    // Text and files offered only for moving stay with the control: a move
    // would let the source delete the file.
    if (path.empty() || !(drop->possibleActions() & Qt::CopyAction))
        return QWidget::eventFilter(watched, event);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // After the drop has ended, so that the source is not kept waiting
        // behind an error box.
        QMetaObject::invokeMethod(
            this, [this, path] { TApplication::Dispatch([&] { OnDropFile(path); }); }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace platform
