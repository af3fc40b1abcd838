#include "Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

namespace platform {

namespace {

// Qt's file dialog reads and writes its folders and history in the user's
// QtProject.conf. The program keeps no settings and writes no file it was
// not asked to, so that file is sought where it can be neither read nor
// made.
void KeepNoDialogState()
{
    static const bool kept = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)kept;
}

}  // namespace

bool TFileDialog::Execute()
{
    KeepNoDialogState();
    QWidget* parent = dynamic_cast<QWidget*>(Owner());
    QFileDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!fileName_.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(fileName_)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    fileName_ = QFile::encodeName(files.first()).toStdString();
    return true;
}

}  // namespace platform
