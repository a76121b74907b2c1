#pragma once
// Cursor indexes of the two hand cursors ("RX_HANDCUR", "RX_DRAGCUR") in the
// screen's cursor table.
constexpr int crPointingHand = 14000;
constexpr int crDraggingHand = 14001;
