#include "StdCtrls.h"

#include "Files.h"
#include "Forms.h"
#include "Graphics.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace platform {

namespace {

QString FromBytes(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { TApplication::Dispatch(OnClick); });
}

int TMemoLines::Count() const
{
    const QTextDocument* doc = memo_.document();
    return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
}

std::string TMemoLines::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Get");
    const QString line = memo_.document()->findBlockByNumber(index).text();
    return line.left(static_cast<qsizetype>(TMemo::kMaxLineLength)).toLatin1().toStdString();
}

void TMemoLines::Insert(int index, const std::string& line, Object)
{
    const int count = Count();
    if (index < 0 || index > count)
        throw std::out_of_range("TMemoLines::Insert");
    QTextDocument* doc = memo_.document();
    QString text = FromBytes(line) + u'\n';
    QTextCursor cursor(doc);
    if (index < count) {
        cursor.setPosition(doc->findBlockByNumber(index).position());
    } else {
        cursor.movePosition(QTextCursor::End);
        if (doc->lastBlock().length() > 1)
            text.prepend(u'\n');  // the last line had no break of its own
    }
    cursor.insertText(text);
}

void TMemoLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMemoLines::Delete");
    const QTextBlock block = memo_.document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    if (block.next().isValid())
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMemoLines::Clear()
{
    memo_.clear();
}

void TMemoLines::Assign(const TStrings& source)
{
    if (&source != this)
        memo_.SetText(source.Text());
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(*this) {}

void TMemo::SetText(std::string_view bytes)
{
    bytes = UpToNul(bytes);
    CheckFits(bytes.size());
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()) + 1);
    ForEachLine(bytes, [&](std::string_view line) {
        text.append(QLatin1String(line.data(), static_cast<qsizetype>(line.size())));
        text += u'\n';
    });
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        text.chop(1);
    setPlainText(text);
}

std::string TMemo::Text() const
{
    std::string bytes;
    int number = 1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++number) {
        if (number > 1)
            bytes += "\r\n";
        for (const QChar c : block.text()) {
            if (c.unicode() > 0xFF)
                throw ETextEncodingError(number);
            bytes += static_cast<char>(c.unicode());
        }
    }
    return bytes;
}

void TMemo::setFontName(const QString& name)
{
    fontName_ = name;
    setFont(DesignFont(font(), name, 0));
}

void TMemo::setFontPixelSize(int size)
{
    setFont(DesignFont(font(), QString(), size));
}

void TMemo::changeEvent(QEvent* event)
{
    // Tab stops every eight characters, as definition files are laid out.
    if (event->type() == QEvent::FontChange)
        setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
    QPlainTextEdit::changeEvent(event);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace platform
