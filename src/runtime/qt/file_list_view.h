#pragma once
// The view of a file list: one row per listed name, read from the model's own list of names as
// last sent, so a folder of a hundred thousand files costs no more to show than the rows on the
// screen. The mouse and the keys are the model's gestures; the model alone decides what is
// selected.

#include "controls/file_list.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/model_list.h"

#include <functional>

namespace tavix {

class FileListItems : public ModelListItems {
public:
    // `state` is the view's, the file list's as last sent.
    FileListItems(const ControlState& state, QObject* parent)
        : ModelListItems(parent), state_(state) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The names the rows show.
    const NameList& Names() const { return *Listing().names; }

private:
    const FileListShown& Listing() const { return std::get<FileListShown>(state_.shown); }

    const ControlState& state_;
};

class FileListView : public QListView, public ControlView {
public:
    FileListView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

    FileListItems& Items() const { return *items_; }

protected:
    void Sync(ModelChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Posts a gesture aimed at a row: it reaches the model only while the row still shows the
    // entry the user aimed at, in the same folder.
    void RowGesture(int row, std::function<void(FileList&, int)> gesture);
    // The row a left press lands on, which a drag then starts from; -1 for any other press.
    int PressedRow(const QMouseEvent& event);

    FileList& files_; // reached only inside gestures, on the program thread
    FileListItems* items_;
    // The row the left button was last over while held, -1 when it is not held.
    int dragRow_ = -1;
    // The row a left press or a double click landed on, until the pointer drags on or a key
    // moves the focus.
    int pressedRow_ = -1;
};

} // namespace tavix
