/*
 * Prints text at a running position, either on a printer job or on a surface supplied by the
 * caller. The job is created when a device is first needed, even for measuring, while painting
 * starts with the first print or, on a surface, with isReady. Changing the printer or the surface
 * ends the document in progress.
 */
#include "print/DirectPrinter.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>

#include "errors/ErrorNumbers.h"

namespace velmarp {

DirectPrinter::DirectPrinter() : font_(QStringLiteral("Liberation Sans"), 10) {}

DirectPrinter::~DirectPrinter() {
    if (painter_.isActive()) painter_.end();
}

QString DirectPrinter::deviceName() const {
    return deviceName_.isEmpty() ? QPrinterInfo::defaultPrinterName() : deviceName_;
}

void DirectPrinter::setDeviceName(const QString& name) {
    // The painter must end before the job it paints on is destroyed.
    endDoc();
    job_.reset();
    deviceName_ = name;
}

void DirectPrinter::setOrientation(QPageLayout::Orientation orientation) {
    orientation_ = orientation;
    // Once painting has begun, the new value is just remembered for a job that device() creates
    // later.
    if (job_ && !painter_.isActive()) job_->setPageOrientation(orientation);
}

void DirectPrinter::setSurface(QPaintDevice* surface) {
    endDoc();
    // Not owned: it must outlive its use here. Null goes back to the printer.
    surface_ = surface;
}

QPaintDevice* DirectPrinter::device() {
    if (surface_) return surface_;
    if (!job_) {
        job_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = deviceName();
        if (!name.isEmpty()) job_->setPrinterName(name);
        job_->setPageOrientation(orientation_);
    }
    return job_.get();
}

int DirectPrinter::resolution() { return device()->logicalDpiX(); }

double DirectPrinter::textWidth(const QString& text) { return QFontMetricsF(font_, device()).horizontalAdvance(text); }

double DirectPrinter::lineHeight() { return QFontMetricsF(font_, device()).lineSpacing(); }

// Starts the document if none is running and throws PrinterError when the device can't be opened.
QPainter& DirectPrinter::activePainter() {
    if (!painter_.isActive() && !painter_.begin(device())) {
        const QString target = surface_ ? QStringLiteral("la superficie di stampa") : QLatin1Char('"') + deviceName() + '"';
        throw PrinterError(ErrPrinter, QStringLiteral("Impossibile avviare la stampa su ") + target + '.');
    }
    return painter_;
}

bool DirectPrinter::isReady() {
    if (painter_.isActive()) return true;
    if (surface_) {
        try {
            // For a surface the test is a real start, and the painter stays active afterwards. A
            // printer is only queried, so no job begins.
            activePainter();
            return true;
        } catch (const PrinterError&) {
            return false;
        }
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName());
    return !info.isNull() && info.state() != QPrinter::Error;
}

void DirectPrinter::print(const QString& text, bool lineEnd) {
    QPainter& painter = activePainter();
    painter.setFont(font_);
    const QFontMetricsF metrics(font_, device());
    // y_ is the top of the line but drawText wants the baseline. With y_ 100, ascent 9 and spacing
    // 12, the text sits at 109 and the next line starts at 112.
    if (!text.isEmpty()) painter.drawText(QPointF(x_, y_ + metrics.ascent()), text);
    if (lineEnd) {
        x_ = 0;
        y_ += metrics.lineSpacing();
    } else {
        x_ += metrics.horizontalAdvance(text);
    }
}

// Ending the painter completes the job; without a running document nothing happens.
void DirectPrinter::endDoc() {
    if (painter_.isActive()) painter_.end();
}

DirectPrinter& CurrentPrinter() {
    // Created at the first call and shared by all callers, along with its font, position and open
    // document.
    static DirectPrinter printer;
    return printer;
}

}  // namespace velmarp
