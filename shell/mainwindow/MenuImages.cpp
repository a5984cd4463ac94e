/*
 * Makes the program's pictures at run time. MainImageList pairs each picture key with a standard
 * icon of the current Qt style and returns the filled list by value, while ProgramIcon paints its
 * own picture at several sizes. Both need a running QApplication, the first for its style and the
 * second for its pixmaps.
 */
#include "mainwindow/MenuImages.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace velmarp {

// The icons come from the style in force at the call, so their look depends on the platform and
// desktop theme. A new image key in the menu rows or the task panel needs a row of its own in this
// table, even when it shares its picture with another key.
ImageList MainImageList() {
    // Holds the enumerator rather than the icon, so the table is plain data and the style is asked
    // once per row in the loop below.
    struct Picture {
        const char* key;
        QStyle::StandardPixmap pixmap;
    };
    // Every key of the menu catalogue and the task panel; related keys share a picture.
    const Picture pictures[] = {
        {"articoli_old", QStyle::SP_FileIcon},      {"articoli", QStyle::SP_FileIcon},
        {"tabelle1", QStyle::SP_FileDialogDetailedView}, {"props", QStyle::SP_FileDialogInfoView},
        {"cliold", QStyle::SP_DirHomeIcon},         {"forold", QStyle::SP_DirHomeIcon},
        {"book3", QStyle::SP_FileDialogContentsView}, {"docmg", QStyle::SP_FileDialogListView},
        {"docsold", QStyle::SP_FileIcon},           {"new", QStyle::SP_FileIcon},
        {"pblue", QStyle::SP_ArrowRight},           {"halt", QStyle::SP_BrowserStop},
        {"servizi", QStyle::SP_FileDialogDetailedView}, {"anagservizi", QStyle::SP_FileDialogNewFolder},
        {"sheet3", QStyle::SP_FileDialogDetailedView}, {"sheets", QStyle::SP_FileDialogDetailedView},
        {"utilities", QStyle::SP_ComputerIcon},     {"groups", QStyle::SP_DirIcon},
        {"user", QStyle::SP_DialogResetButton},     {"userlckd", QStyle::SP_DialogNoButton},
        {"users", QStyle::SP_DirHomeIcon},          {"foldercp", QStyle::SP_DirOpenIcon},
        {"pc", QStyle::SP_ComputerIcon},            {"cut", QStyle::SP_DialogDiscardButton},
        {"copy", QStyle::SP_FileLinkIcon},          {"paste", QStyle::SP_DialogApplyButton},
        {"sendto", QStyle::SP_ArrowForward},        {"memo2", QStyle::SP_FileDialogInfoView},
        {"pnota", QStyle::SP_FileDialogContentsView}, {"help2", QStyle::SP_DialogHelpButton},
        {"calendar", QStyle::SP_FileDialogDetailedView}, {"calendar2", QStyle::SP_FileDialogDetailedView},
        {"mastrino", QStyle::SP_FileDialogListView}, {"webconn", QStyle::SP_DriveNetIcon},
        {"rowins", QStyle::SP_ArrowDown},           {"rowdel", QStyle::SP_TrashIcon},
        {"jzcli", QStyle::SP_DirHomeIcon},          {"jzfor", QStyle::SP_DirHomeIcon},
        {"book2", QStyle::SP_FileDialogContentsView}, {"ok", QStyle::SP_DialogOkButton},
        {"alert", QStyle::SP_MessageBoxWarning},    {"locked", QStyle::SP_DialogNoButton},
        {"prod01", QStyle::SP_FileIcon},            {"ordup", QStyle::SP_ArrowUp},
        {"orddn", QStyle::SP_ArrowDown},            {"filter2", QStyle::SP_FileDialogContentsView},
        {"filter3", QStyle::SP_FileDialogContentsView}, {"mny02", QStyle::SP_DialogSaveButton},
        {"printer", QStyle::SP_FileDialogStart},    {"sheetxp", QStyle::SP_FileDialogDetailedView},
        {"docs", QStyle::SP_FileIcon},              {"cli", QStyle::SP_DirHomeIcon},
        {"for", QStyle::SP_DirLinkIcon},            {"book1", QStyle::SP_FileDialogContentsView},
        {"shtdwn", QStyle::SP_DialogCloseButton},   {"help", QStyle::SP_DialogHelpButton},
        {"tabelle", QStyle::SP_FileDialogDetailedView}, {"memo", QStyle::SP_FileDialogInfoView},
        {"termdownld", QStyle::SP_ArrowDown},       {"termupld", QStyle::SP_ArrowUp},
        {"anag2", QStyle::SP_DirHomeIcon},          {"rub", QStyle::SP_FileDialogContentsView},
        {"ope", QStyle::SP_DirHomeIcon},            {"msword", QStyle::SP_FileIcon},
        {"msexcel", QStyle::SP_FileDialogDetailedView}, {"contatto", QStyle::SP_DirHomeIcon},
        {"hint", QStyle::SP_MessageBoxInformation}, {"info", QStyle::SP_MessageBoxInformation},
        {"error", QStyle::SP_MessageBoxCritical},   {"doc_boll", QStyle::SP_FileIcon},
        {"doc_fatt", QStyle::SP_FileIcon},          {"newdocfa", QStyle::SP_FileDialogNewFolder},
        {"newdocpf", QStyle::SP_FileDialogNewFolder}, {"docfa", QStyle::SP_FileIcon},
        {"docpf", QStyle::SP_FileIcon},             {"pop\\cut", QStyle::SP_DialogDiscardButton},
        {"pop\\copy", QStyle::SP_FileLinkIcon},     {"pop\\paste", QStyle::SP_DialogApplyButton},
        {"find", QStyle::SP_FileDialogContentsView}, {"savepdf", QStyle::SP_DialogSaveButton},
        {"dot-green", QStyle::SP_DialogYesButton},  {"dot-red", QStyle::SP_DialogNoButton},
        {"dot-yellow", QStyle::SP_MessageBoxWarning},
    };
    ImageList images;
    QStyle* style = QApplication::style();
    // The keys are plain ASCII, so Latin-1 converts them unchanged; "pop\\cut" in the source is
    // the key pop\cut with a single backslash.
    for (const Picture& p : pictures) images.add(QString::fromLatin1(p.key), style->standardIcon(p.pixmap));
    return images;
}

// Drawing each size separately keeps the letter and the corners sharp, where scaling one pixmap
// would blur the small ones. For a size between two of these Qt scales a pixmap down.
QIcon ProgramIcon() {
    // A white "V" on the program's blue, drawn once at each size a window may ask for.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new QPixmap has undefined content; without this fill the corners outside the rounded
        // square would show garbage.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the square has no outline, which would otherwise be drawn in the painter's
        // default black. The white pen set further down is for the letter.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(31, 78, 121));
        // The divisor is a floating-point number so that the radius keeps its fraction: size 16
        // gives about 2.67, where integer division would give 2.
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        // Pixel size ties the letter to the pixmap and not to the screen's resolution. The
        // multiplication must come first, as 3 / 4 alone is 0 in integers: 16 gives 12 and 64
        // gives 48.
        font.setPixelSize(size * 3 / 4);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        // The painter has to let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace velmarp
