#include "modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

namespace window_testing {

char* toString(const Shown& shown)
{
    QStringList lines;
    for (const Modal& modal : shown.modals)
        lines << modal.Describe();
    return QTest::toString(lines.isEmpty() ? QString("nothing") : lines.join("; "));
}

Answer Choose(const QString& path)
{
    return [path](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            dialog.reject();
            return;
        }
        // As for a user, the name field has the focus while it is typed into.
        QApplication::setActiveWindow(&dialog);
        name->setFocus();
        name->setText(path);
        static_cast<QDialog&>(dialog).accept();  // public there, virtual here
    };
}

Answer Cancel()
{
    return [](QFileDialog& dialog) { dialog.reject(); };
}

Shown Drive(const std::function<void()>& action, QList<Answer> answers)
{
    Shown shown;
    // Looks whenever an event loop is idle. Each look arms a fresh
    // single-shot timer first, since a timer does not fire again while its
    // own handler runs, and answering may open a nested modal window (an
    // overwrite prompt inside a file dialog, say).
    QObject context;
    std::function<void()> look = [&] {
        QTimer::singleShot(0, &context, look);
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal->property("answered").toBool()) {
            shown.modals << Modal{"still open after its answer", modal->windowTitle(), {}};
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        modal->setProperty("answered", true);
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answers.isEmpty()) {
                shown.modals << Modal{"unexpected file dialog", dialog->windowTitle(), {}};
                dialog->reject();
            } else {
                answers.takeFirst()(*dialog);
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            const bool okOnly = box->buttons().size() == 1 && box->button(QMessageBox::Ok);
            const QString kind = okOnly && box->icon() == QMessageBox::Critical ? "error box"
                : okOnly && box->icon() == QMessageBox::Warning                 ? "warning box"
                                                                                : "message box";
            // The text as the box shows it: one it takes for markup loses its tags.
            const bool markup = box->textFormat() == Qt::RichText
                || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
            const QString text = markup ? QTextDocumentFragment::fromHtml(box->text()).toPlainText() : box->text();
            shown.modals << Modal{kind, box->windowTitle(), text};
            box->buttons().first()->click();
        } else {
            shown.modals << Modal{"other window", modal->windowTitle(), {}};
            modal->close();
        }
    };
    QTimer::singleShot(0, &context, look);
    action();
    for (qsizetype i = 0; i < answers.size(); ++i)
        shown.modals << Modal{"file dialog not shown", {}, {}};
    return shown;
}

}  // namespace window_testing
