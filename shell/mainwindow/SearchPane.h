#pragma once
// The address-book pane docked on the main window's right: the hits of a
// search; a double-click on a hit opens its registry and closes the pane.

#include <QDockWidget>
#include <vector>

#include "mainwindow/ContactSearch.h"

class QTableWidget;

namespace velmarp {

class ImageList;

class SearchPane : public QDockWidget {
    Q_OBJECT
public:
    explicit SearchPane(const ImageList& images, QWidget* parent = nullptr);

    void showHits(const std::vector<ContactHit>& hits);
    const std::vector<ContactHit>& hits() const { return hits_; }
    QTableWidget* grid() const { return grid_; }
    // A double-click on a row (-1: the empty grid).
    void openRow(int row);

signals:
    void commandRequested(const QString& key);

private:
    const ImageList& images_;
    QTableWidget* grid_;
    std::vector<ContactHit> hits_;
};

}  // namespace velmarp
