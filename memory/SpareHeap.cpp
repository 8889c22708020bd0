#include "memory/SpareHeap.h"

namespace {

SpareHeap* first = nullptr;

}  // namespace

SpareHeap::SpareHeap() : next(first) {
    if (first != nullptr) first->previous = this;
    first = this;
}

SpareHeap::~SpareHeap() {
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    if (first == this) first = next;
}

bool SpareHeap::releaseAll() {
    bool released = false;
    for (SpareHeap* holder = first; holder != nullptr; holder = holder->next) released = holder->release() || released;
    return released;
}
