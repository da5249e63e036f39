#pragma once

#include <QLabel>

namespace Zadizo {

// A note of the handover: body text across the group's width, wrapped, plain; quiet notes are grey.
class HandoverNote : public QLabel
{
    Q_OBJECT

public:
    HandoverNote(const QString& text, bool quiet, QWidget* parent = nullptr);

    void setQuiet(bool quiet);
    bool quiet() const { return m_quiet; }

private:
    bool m_quiet = false;
};

} // namespace Zadizo
