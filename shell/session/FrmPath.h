#pragma once
// "Configurazione aziende e archivi": the base database's location and the
// companies it holds. Before a login it offers only the path and a read-only
// list (managing companies needs a logged-in user with the right).

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace velmarp {

class FrmPath : public QDialog {
    Q_OBJECT
public:
    FrmPath(int mode, const QString& baseLocation, QWidget* parent = nullptr);
    QString path() const;

private:
    void loadCompanies();
    void browse();
    void confirm();

    QLineEdit* txtPath_;
    QTreeWidget* lsv_;
};

}  // namespace velmarp
