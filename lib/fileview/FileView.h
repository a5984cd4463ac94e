#pragma once
// The list of a record's attached files: large file icons, an add button (open
// dialog "Apri allegato") and a remove button; files can be dropped on the
// list and a double click opens one with the desktop's program. The host
// reads and writes the whole list through Buffer; the control never copies,
// moves or deletes an attached file.

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmarp {

struct Attachment {
    QString title;
    QString fileName;  // full path
    QString tag;
};

class FileView : public QWidget {
public:
    explicit FileView(QWidget* parent = nullptr);

    void setEnabledState(bool enabled);
    int FileCount() const { return int(rows_.size()); }
    void Clear();
    // An empty title becomes the file's name without folder and extension.
    void AddFile(const QString& fileName, const QString& fileTitle = QString(), const QString& fileTag = QString());
    QString InitPath;

    // Row 0 is an empty placeholder; the attachments follow in list order.
    QList<Attachment> Buffer() const;
    // Appends one attachment per row: {title, file name[, tag]}.
    void setBuffer(const QList<QStringList>& rows);

    // Raised before a drop is handled; a handler returning true stops it.
    std::function<bool(const QStringList& files)> beforeDrop;

    // The user actions, also used by the buttons, the list and the drop.
    void addFromDialog();
    void removeSelected();
    void openItem(int row);
    void dropFiles(const QStringList& files);

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateRemoveButton();
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QList<Attachment> rows_;
};

}  // namespace velmarp
