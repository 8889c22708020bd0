/*
 * Releases a window's mapping through its mapper; releasing an empty window only leaves it empty.
 */
#include "console/PhysicalWindow.h"

#include "console/PhysicalMapper.h"

void PhysicalWindow::release() {
    if (pointer != nullptr) mapper->unmap(pointer);
    pointer = nullptr;
}
