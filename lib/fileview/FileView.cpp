/*
 * A widget that shows attachments as icons and lets the user add, remove, open and drop files.
 * Each attachment lives twice, as an entry of rows_ and as an item of list_ at the same position,
 * and AddFile and Clear change both together. The dialog, drops and setBuffer all add through
 * AddFile. Opening a file goes through the shell functions, which refuse programs.
 */
#include "fileview/FileView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>

#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "dialogs/Twips.h"
#include "files/FileSystem.h"
#include "files/PathNames.h"
#include "files/ProgramFolders.h"
#include "files/Shell.h"

namespace velmarp {

FileView::FileView(QWidget* parent)
    : QWidget(parent),
      list_(new QListWidget(this)),
      add_(new QPushButton(QStringLiteral("Aggiungi"), this)),
      remove_(new QPushButton(QStringLiteral("Elimina"), this)) {
    setAcceptDrops(true);
    // The list leaves drops alone so that they reach this widget's own dragEnterEvent and
    // dropEvent.
    list_->setAcceptDrops(false);
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(32, 32));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(add_, &QPushButton::clicked, this, &FileView::addFromDialog);
    connect(remove_, &QPushButton::clicked, this, &FileView::removeSelected);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openItem(list_->row(item) + 1); });
    updateRemoveButton();
}

void FileView::setEnabledState(bool enabled) {
    setEnabled(enabled);
    add_->setEnabled(enabled);
    // Runs after setEnabled because the button's state depends on isEnabled() as well as on the
    // list.
    updateRemoveButton();
}

void FileView::Clear() {
    list_->clear();
    rows_.clear();
    updateRemoveButton();
}

void FileView::AddFile(const QString& fileName, const QString& fileTitle, const QString& fileTag) {
    // Without a title the name is shown without folder and extension: "/a/offer.pdf" appears as
    // "offer".
    const QString title = fileTitle.isEmpty() ? SplitFileName(fileName).name : fileTitle;
    rows_.append({title, fileName, fileTag});
    static const QFileIconProvider provider;
    // A file that cannot be found still gets an entry, with the style's generic icon.
    const QIcon icon = FileExists(fileName) ? provider.icon(QFileInfo(fileName))
                                            : style()->standardIcon(QStyle::SP_FileIcon);
    auto* item = new QListWidgetItem(icon, title, list_);
    // rows_ already holds the new entry, so the keys count from 1: the first item gets "K1".
    item->setData(Qt::UserRole, QStringLiteral("K%1").arg(rows_.size()));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    updateRemoveButton();
}

QList<Attachment> FileView::Buffer() const {
    // An empty element fills index 0, so attachments start at index 1, matching the row numbers
    // openItem takes.
    QList<Attachment> buffer{Attachment{}};
    buffer.append(rows_);
    return buffer;
}

void FileView::setBuffer(const QList<QStringList>& rows) {
    // A row holds title, file name and tag in that order; a missing column reads as empty text.
    // Rows are added after those already shown.
    for (const QStringList& row : rows) AddFile(row.value(1), row.value(0), row.value(2));
    updateRemoveButton();
}

void FileView::addFromDialog() {
    // The dialog starts in InitPath when that is an existing folder, otherwise in the program
    // folder.
    const QString start = QFileInfo(InitPath).isDir() ? InitPath : ProgramFolder();
    const QString chosen = CurrentFileDialogs().getOpenFileName(this, QStringLiteral("Apri allegato"), start,
                                                                QStringLiteral("Tutti i file (*.*)"));
    if (!chosen.isEmpty()) AddFile(chosen);
    updateRemoveButton();
}

void FileView::removeSelected() {
    const int selected = list_->currentRow();
    // currentRow is -1 when nothing is selected.
    if (selected < 0 || selected >= rows_.size()) return;
    const QString question = QStringLiteral("Eliminare l'allegato '") + list_->item(selected)->text() +
                             QStringLiteral("' ?\n(Attenzione: il file nella posizione originale non verrà cancellato)");
    if (!AskYesNo(question)) return;
    // The copy must be taken before Clear empties rows_. Rebuilding through AddFile numbers the
    // keys afresh without a gap.
    const QList<Attachment> kept = rows_;
    Clear();
    for (int i = 0; i < kept.size(); ++i)
        if (i != selected) AddFile(kept[i].fileName, kept[i].title);
    updateRemoveButton();
}

void FileView::openItem(int row) {
    if (row < 1 || row > rows_.size()) return;
    const QString file = rows_[row - 1].fileName;
    // ShellOpen would refuse the file too, but only with a result code; asking first gives the
    // text to show the user.
    if (const QString refusal = ShellOpenRefusal(file); !refusal.isEmpty()) {
        ShowMessage(refusal, QString(), PromptIcon::Warning);
        return;
    }
    ShellOpen(file);
}

void FileView::dropFiles(const QStringList& files) {
    // A beforeDrop handler that returns true has dealt with the drop itself, and nothing is added
    // here.
    if (beforeDrop && beforeDrop(files)) return;
    // Of several dropped files only the first is added.
    if (!files.isEmpty() && !files.first().isEmpty()) AddFile(files.first());
}

void FileView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FileView::dropEvent(QDropEvent* event) {
    QStringList files;
    // Web addresses are left out, so the list may be empty; beforeDrop, when set, is still called
    // with it.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    dropFiles(files);
    event->acceptProposedAction();
}

void FileView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Below this height the buttons and list keep the geometry they had.
    if (height() < Px(500)) return;
    const int buttonHeight = add_->sizeHint().height();
    add_->move(0, height() - buttonHeight);
    // QRect's right() is the last pixel inside the button, so 1 is added before the gap.
    remove_->move(add_->geometry().right() + 1 + Px(60), height() - buttonHeight);
    list_->setGeometry(0, 0, width(), height() - buttonHeight - Px(60));
}

// Needs a call after each change to the list or to the enabled state, since nothing else refreshes
// the button.
void FileView::updateRemoveButton() { remove_->setEnabled(isEnabled() && list_->count() > 0); }

}  // namespace velmarp
