#pragma once
// The program's current printer for direct printing: a device name among the
// installed printers, a font and a current position, in the units of the
// device drawn on (dots: QFontMetricsF of that device measures the text).
// Text goes to a print job on the named printer, or to any paint device set
// as the surface (a PDF, a picture).

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <memory>

#include "core/AppError.h"

class QPaintDevice;
class QPrinter;

namespace velmarp {

// A printer that cannot be reached or started (error number ErrPrinter).
class PrinterError : public AppError {
public:
    using AppError::AppError;
};

class DirectPrinter {
public:
    DirectPrinter();
    ~DirectPrinter();
    DirectPrinter(const DirectPrinter&) = delete;
    DirectPrinter& operator=(const DirectPrinter&) = delete;

    // The printer's device name; the system's default printer until one is chosen.
    QString deviceName() const;
    // Chooses the printer; a job under way is finished first.
    void setDeviceName(const QString& name);
    // The page orientation of the print job (never of the printer's own default).
    void setOrientation(QPageLayout::Orientation orientation);

    const QFont& font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }

    // The current position: the top left of the next text.
    double currentX() const { return x_; }
    double currentY() const { return y_; }
    void setCurrentX(double x) { x_ = x; }
    void setCurrentY(double y) { y_ = y; }

    // Draws on this device in place of a print job (the caller keeps it);
    // nullptr goes back to the printer. A drawing under way is finished first.
    void setSurface(QPaintDevice* surface);
    // Device units per inch of what is drawn on.
    int resolution();

    // The printed width of the text in the current font; the height of a line.
    double textWidth(const QString& text);
    double lineHeight();

    // True when the surface or the printer can take text (no job is started on a printer).
    bool isReady();
    // Prints the text at the current position, then moves to the start of the
    // next line or stays after the text. Throws PrinterError when printing cannot start.
    void print(const QString& text, bool lineEnd);
    // Finishes the drawing: the job goes to the printer, the surface is complete.
    void endDoc();

private:
    QPaintDevice* device();
    QPainter& activePainter();

    QString deviceName_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QFont font_;
    double x_ = 0;
    double y_ = 0;
    QPaintDevice* surface_ = nullptr;
    std::unique_ptr<QPrinter> job_;
    QPainter painter_;
};

// The application's one current printer.
DirectPrinter& CurrentPrinter();

}  // namespace velmarp
