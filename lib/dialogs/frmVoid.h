#pragma once
// The frame in which the main window hosts a window that an extension
// provides: the guest widget is placed inside the frame and fills it; when
// the frame closes, the guest goes back to its previous parent and is closed
// when it reports itself loaded (its "IsLoaded" property).

#include <QPointer>
#include <QWidget>

namespace velmarp {

class frmVoid : public QWidget {
public:
    explicit frmVoid(QWidget* parent = nullptr);
    ~frmVoid() override;

    void setChild(QWidget* guest);
    QWidget* Child() const { return child_; }
    QWidget* OldParent() const { return oldParent_; }
    // Gives the guest back (see above) and forgets it.
    void releaseChild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> child_;
    QPointer<QWidget> oldParent_;
};

}  // namespace velmarp
