#include "Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace platform {

bool TFileDialog::Execute()
{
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
