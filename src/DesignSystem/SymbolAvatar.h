#pragma once

#include <QWidget>

namespace Zadizo {

// A symbol in a quiet disc.
class SymbolAvatar : public QWidget
{
    Q_OBJECT

public:
    SymbolAvatar(const QString& systemName, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    double m_size;
};

} // namespace Zadizo
