#pragma once
// The view of a file list: one row per listed name, read straight from the model, so a folder
// of a hundred thousand files costs no more to show than the rows on the screen. The mouse and
// the keys are the model's gestures; the model alone decides what is selected.

#include "controls/file_list.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/model_list.h"

namespace tavix {

class FileListItems : public ModelListItems {
public:
    FileListItems(const FileList& files, QObject* parent) : ModelListItems(parent), files_(files) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const FileList& files_;
};

class FileListView : public QListView, public ControlView {
public:
    FileListView(FileList& files, QWidget& parent, const ViewContext& context);

    FileListItems& Items() const { return *items_; }

protected:
    void Sync(ModelChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FileList& files_;
    FileListItems* items_;
    // The row the left button was last over while held, -1 when it is not held.
    int dragRow_ = -1;
};

} // namespace tavix
