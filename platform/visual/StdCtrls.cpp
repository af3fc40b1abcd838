#include "StdCtrls.h"

#include "Files.h"
#include "Forms.h"
#include "Graphics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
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

ETextEncodingError::ETextEncodingError(int line)
    : Exception("Ligne " + std::to_string(line) + " : caractère non représentable dans le fichier")
{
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

// Qt 6.4 splits any fill of 96 rows or more across the global thread pool.
// The memo's scroll bar is taller than that, so its first paint started
// threads that cost more than the fill itself. Drawn in bands of 64 rows it
// stays on this thread; the bar paints every pixel of its bands opaque, so
// the bands give the same pixels. Scaled screens are left to Qt: there, band
// edges can fall between device pixels.
class TBandedScrollBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        constexpr int kBandRows = 64;
        const QRect area = option->rect;
        if (control != CC_ScrollBar || area.height() <= kBandRows || painter->device()->devicePixelRatio() != 1) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QImage band(area.width(), kBandRows, QImage::Format_ARGB32_Premultiplied);
        for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
            band.fill(Qt::transparent);
            QPainter bandPainter(&band);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.translate(-area.left(), -top);
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            bandPainter.end();
            painter->drawImage(QPoint(area.left(), top), band);
        }
    }
};

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(*this)
{
    // Only over a style the factory can make again, so the bar keeps the
    // application's look.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
        auto* banded = new TBandedScrollBarStyle(base);
        banded->setParent(this);
        verticalScrollBar()->setStyle(banded);
    }
}

void TMemo::CheckFits(std::size_t length)
{
    if (length > kCapacity)
        throw EInvalidOperation("Le texte dépasse la capacité du mémo");
}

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
