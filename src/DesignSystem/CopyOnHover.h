#pragma once

#include "Core/Clock.h"
#include "DesignSystem/HoverFlag.h"
#include "DesignSystem/PlainTextClipboard.h"

#include <QAbstractButton>

#include <vector>

namespace Zadizo {

// Turns a content widget into a copy button: under the pointer the content gives way to a copy symbol,
// a click puts `value` on the clipboard and "Copied" stands in the content's place for 1.5 s. The
// button always keeps the content's size.
class CopyOnHover : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double feedbackSeconds = 1.5;

    CopyOnHover(const QString& value, const QString& help, QWidget* content, Clock& clock = Clock::system(),
                PlainTextClipboard& clipboard = PlainTextClipboard::system(), QWidget* parent = nullptr);
    ~CopyOnHover() override;

    // What a click copies from now on; a "Copied" already showing stays for its 1.5 s.
    void setValue(const QString& value) { m_value = value; }
    void setHelp(const QString& help);
    QString value() const { return m_value; }

    enum class Shows { content, copySymbol, copied };
    Shows shows() const;
    bool hovering() const { return m_hover->value(); }
    bool copied() const { return m_copied; }
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void copy();
    void refresh();

    QString m_value;
    QWidget* m_content;
    Clock& m_clock;
    PlainTextClipboard& m_clipboard;
    HoverFlag* m_hover;
    bool m_copied = false;
    std::vector<Clock::TimerId> m_timers;
};

} // namespace Zadizo
