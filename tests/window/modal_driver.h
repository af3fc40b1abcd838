// Answers the modal windows that a command opens: each file dialog gets the
// next prepared answer, each message box is read and closed with its button.
#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

namespace window_testing {

// What a command showed, besides the answered file dialogs.
struct Modal {
    QString kind;  // "error box", "warning box", "message box", "unexpected file dialog", "file dialog not shown"
    QString title;
    QString text;

    static Modal ErrorBox(const QString& title, const QString& text) { return {"error box", title, text}; }
    static Modal WarningBox(const QString& title, const QString& text) { return {"warning box", title, text}; }
    QString Describe() const { return kind + " \"" + title + "\": " + text; }
    bool operator==(const Modal& other) const = default;
};

// Everything a command showed, compared as a whole so that a failure prints it all.
struct Shown {
    QList<Modal> modals;

    static Shown ErrorBox(const QString& title, const QString& text) { return {{Modal::ErrorBox(title, text)}}; }
    static Shown WarningBox(const QString& title, const QString& text) { return {{Modal::WarningBox(title, text)}}; }
    bool operator==(const Shown& other) const = default;
};

char* toString(const Shown& shown);

using Answer = std::function<void(QFileDialog&)>;

// Types the path into the dialog's name field and accepts.
Answer Choose(const QString& path);
Answer Cancel();

// Runs action; returns the message boxes it showed, file dialogs nobody
// expected, and answers left over.
Shown Drive(const std::function<void()>& action, QList<Answer> answers);

}  // namespace window_testing
