#pragma once
// A model object's view. The Qt binding attaches one peer per window and per control; the model tells
// its peer what changed and the peer updates its widget. Tests run without peers.

namespace fw {

class Control;
class Window;

enum class Prop {
  Geometry, Visible, Enabled, Font, Text, Caption, Value, Rows, Selection, Cells, Columns, Colors,
  Scroll, Picture, Focus, Redraw, Style
};

// The standard edits a text control does by itself, on its own text and selection.
enum class EditCommand { Undo, Cut, Copy, Paste, SelectAll };

class ControlPeer {
public:
  virtual ~ControlPeer() = default;
  virtual void modelChanged(Prop what) = 0;
  // Does the edit in the view, which reports any change of the text back as the person's typing.
  virtual bool edit(EditCommand command) { return false; }
};

enum class WindowProp { Visible, Title, Geometry, Redraw, Cursor, Focus, Closed };

class WindowPeer {
public:
  virtual ~WindowPeer() = default;
  virtual void modelChanged(WindowProp what) = 0;
};

}  // namespace fw
