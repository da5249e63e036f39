/*
 * Stacks a framed QR code over two lines of instructions. The widget tree is built once in the
 * constructor; setUrl() then changes just the code's text, so a renewed invitation does not
 * disturb the layout. The QR widget itself holds the address, and url() reads it back from there.
 */
#include "Features/Handover/ScanStep.h"

#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/QRCode.h"
#include "DesignSystem/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Zadizo {

namespace {

constexpr int codePadding = 16;
constexpr double frameRadius = 8;

// The code's ink modules read light on the panel's black.
class CodeFrame final : public QWidget
{
public:
    // The frame is the code plus padding on both sides, so its side is the code's size and 32
    // pixels more. The size is fixed, which keeps the surrounding layout from stretching it.
    explicit CodeFrame(QWidget* parent) : QWidget(parent)
    {
        const int side = static_cast<int>(Theme::panelQr) + 2 * codePadding;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        // The corners outside the rounded path are left unpainted and show what lies behind the
        // widget.
        frame.addRoundedRect(QRectF(rect()), frameRadius, frameRadius);
        p.fillPath(frame, Theme::bgBase);
    }
};

QLabel* line(const QString& text, const Tokens::TextStyle& style, const QColor& color, QWidget* parent)
{
    QLabel* label = PlainLabel::make(text, style, color, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

ScanStep::ScanStep(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScanStep"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 4, 12, 12);
    stack->setSpacing(12);

    auto* frame = new CodeFrame(this);
    m_code = new QRCode(QString(), frame);
    m_code->setObjectName(QStringLiteral("qrCode"));
    // The frame has no layout, so the code is placed by hand, inset by the same padding that the
    // frame's size allows for.
    m_code->setGeometry(codePadding, codePadding, static_cast<int>(Theme::panelQr),
                        static_cast<int>(Theme::panelQr));
    stack->addWidget(frame, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(
        line(QStringLiteral("Scan this with your phone's camera"), Theme::title, Theme::text1, this));
    auto* hint = line(QStringLiteral("Your phone shows a number. Check it against the one that appears here"),
                      Theme::body, Theme::text2, this);
    // This sentence is longer than the title, and wrapping lets it take several lines instead of
    // widening the panel.
    hint->setWordWrap(true);
    texts->addWidget(hint);
    stack->addLayout(texts);
}

void ScanStep::setUrl(const QString& url)
{
    m_code->setText(url);
}

QString ScanStep::url() const
{
    return m_code->text();
}

} // namespace Zadizo
