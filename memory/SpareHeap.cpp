/*
 * Keeps every live holder in a doubly linked list, newest first, linked at construction and
 * unlinked at destruction, so giveWay reaches only holders that still exist.
 */
#include "memory/SpareHeap.h"

#include <initializer_list>

namespace {

SpareHeap* first = nullptr;

}  // namespace

SpareHeap::SpareHeap(Order order) : order(order), next(first) {
    if (first != nullptr) first->previous = this;
    first = this;
}

SpareHeap::~SpareHeap() {
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    if (first == this) first = next;
}

bool SpareHeap::giveWay() {
    // Every Order::first holder is asked before any Order::last one, newest first; one piece at
    // most per call.
    for (Order turn : {Order::first, Order::last}) {
        for (SpareHeap* holder = first; holder != nullptr; holder = holder->next) {
            if (holder->order == turn && holder->releasePiece()) return true;
        }
    }
    return false;
}
