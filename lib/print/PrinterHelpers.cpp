/*
 * Drives the one current printer, whose font and position persist from call to call. Cutting and
 * fitting a text both measure it in that printer's current font, so the font has to be set
 * beforehand. They shorten or lengthen the text one character at a time and treat a surrogate pair
 * as one character. The functions that change the font work on a copy and then set it back.
 */
#include "print/PrinterHelpers.h"

#include <QPrinterInfo>

#include "print/DirectPrinter.h"

namespace velmarp {
namespace {

bool IsBreakCharacter(QChar c) {
    switch (c.unicode()) {
    case ' ': case ',': case ';': case '.': case ':': case '-': case '_': return true;
    default: return false;
    }
}

// The length of the character (one or two UTF-16 units) that starts at i.
qsizetype CharLengthAt(const QString& text, qsizetype i) {
    // An unpaired surrogate counts as one unit, so a loop that advances by this length still moves
    // on and ends.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// The text without its last character.
void DropLastCharacter(QString& text) {
    const qsizetype n = text.size();
    // The length test comes first because the two at() calls need two units to look at.
    text.chop(n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate() ? 2 : 1);
}

}  // namespace

QStringList InstalledPrinters() { return QPrinterInfo::availablePrinterNames(); }

bool SetPrinter(const QString& deviceName, const QStringList& installed) {
    for (const QString& name : installed) {
        if (name.compare(deviceName, Qt::CaseInsensitive) == 0) {
            // The name as installed is passed on, not the caller's spelling, which may differ in
            // case.
            CurrentPrinter().setDeviceName(name);
            return true;
        }
    }
    return false;
}

bool SetPrinter(const QString& deviceName) { return SetPrinter(deviceName, InstalledPrinters()); }

bool PrinterReady() { return CurrentPrinter().isReady(); }

void PrinterSetFont(const QString& name, double size, const QString& styles) {
    QFont font = CurrentPrinter().font();
    font.setFamily(name);
    font.setPointSizeF(size);
    if (!styles.isEmpty()) {
        const auto has = [&](const char* word) { return styles.contains(QLatin1String(word), Qt::CaseInsensitive); };
        if (has("bold")) font.setBold(true);
        if (has("italic")) font.setItalic(true);
        if (has("underline")) font.setUnderline(true);
        // Tested last, so "normal" wins over the other words: "bold normal" ends with all three
        // off.
        if (has("normal")) {
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
        }
    }
    CurrentPrinter().setFont(font);
}

void PrinterPrintText(const QString& text, std::optional<double> x, std::optional<double> y,
                      std::optional<double> width, qint32 alignment, bool lineEnd) {
    DirectPrinter& printer = CurrentPrinter();
    if (x) printer.setCurrentX(*x);
    if (y) printer.setCurrentY(*y);
    QString shown = text;
    if (width) {
        while (!shown.isEmpty() && printer.textWidth(shown) > *width) DropLastCharacter(shown);
        // The room left over is measured after the cut. With a width of 100 and a text of 60,
        // right alignment moves the start by 40 and centring by 20.
        const double free = *width - printer.textWidth(shown);
        if (alignment == AlignRight) printer.setCurrentX(printer.currentX() + free);
        if (alignment == AlignCenter) printer.setCurrentX(printer.currentX() + free / 2);
    }
    printer.print(shown, lineEnd);
}

void PrinterEndDoc() { CurrentPrinter().endDoc(); }

QString FitLine(const QString& text, double width) {
    DirectPrinter& printer = CurrentPrinter();
    qsizetype lastBreak = -1;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = CharLengthAt(text, i);
        // The break is noted before the measuring, so a blank that overflows still ends the line:
        // if only "ab" of "ab cd" fits, the result is "ab " with its blank. When even the first
        // character is too wide and is no break, the result is empty, which a caller that loops
        // over the rest has to allow for.
        if (IsBreakCharacter(text.at(i))) lastBreak = i;
        if (printer.textWidth(text.left(i + length)) > width)
            return lastBreak >= 0 ? text.left(lastBreak + 1) : text.left(i);
        i += length;
    }
    return text;
}

}  // namespace velmarp
