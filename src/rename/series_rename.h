#pragma once
// Renames the files selected in one pane as a numbered series: a root name, a running number
// and each file's own extension (Trip1.jpg, Trip2.jpg, Trip3.gif).

namespace tavix {

class Start;
struct Pane;

void RenameSeries(Start& start, Pane& pane);

} // namespace tavix
