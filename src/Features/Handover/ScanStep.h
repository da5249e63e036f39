#pragma once

#include <QWidget>

namespace Zadizo {

class QRCode;

// The invitation as a QR code for the phone's camera, with what to do next.
class ScanStep : public QWidget
{
    Q_OBJECT

public:
    explicit ScanStep(QWidget* parent = nullptr);

    // The invitation is renewed while no phone asks: the code is redrawn in place.
    void setUrl(const QString& url);
    QString url() const;

private:
    QRCode* m_code;
};

} // namespace Zadizo
