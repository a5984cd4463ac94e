#pragma once
// Helpers over the current printer (DirectPrinter.h): choosing it by device
// name, testing it, setting its font, printing a text inside a width with an
// alignment, and fitting a text to a width with a break at a word boundary.

#include <QString>
#include <QStringList>
#include <optional>

namespace velmarp {

// Device names of the installed printers, in the system's order.
QStringList InstalledPrinters();

// Makes the first printer of `installed` whose device name equals `deviceName`
// (case ignored) the current printer; false, the current one unchanged, when none.
bool SetPrinter(const QString& deviceName, const QStringList& installed);
bool SetPrinter(const QString& deviceName);
inline bool SelectPrinter(const QString& deviceName) { return SetPrinter(deviceName); }

bool PrinterReady();

// Sets the font name and size; the words "bold", "italic", "underline" in
// `styles` (anywhere, case ignored) turn those on, "normal" turns all three
// off; an empty `styles` leaves them as they were.
void PrinterSetFont(const QString& name, double size, const QString& styles);

enum PrintAlignment : qint32 { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

// Prints the text at x, y (the current position where not given); with a
// width, the text is cut at the end to fit it, and right or centre alignment
// places it inside that width. With `lineEnd` the position moves to the next
// line, else it stays after the text. Throws PrinterError when printing cannot start.
void PrinterPrintText(const QString& text, std::optional<double> x = std::nullopt,
                      std::optional<double> y = std::nullopt, std::optional<double> width = std::nullopt,
                      qint32 alignment = AlignLeft, bool lineEnd = true);

// Finishes what was printed: the job goes to the printer.
void PrinterEndDoc();

// The longest leading part of the text that fits the width on the current
// printer, broken after the last blank , ; . : - or _ met (which stays at the
// end even when it is the character that did not fit); a word with no break
// before it is cut.
QString FitLine(const QString& text, double width);

}  // namespace velmarp
