// Heap held only to go faster, such as the gzip reader's restart points and the
// content it keeps decoded. It gives way to every other need: when the heap or the page
// pool cannot be had, the holders let go of what they hold a piece at a time, and the
// request is made again after each piece, so that what is held to go faster never
// costs a boot and no more of it is lost than the need takes.
#pragma once

class SpareHeap {
public:
    SpareHeap(const SpareHeap&) = delete;
    SpareHeap& operator=(const SpareHeap&) = delete;

    /// Which holders let go first: what is cheapest to do without.
    enum class Order { first, last };

    /// Asks the holders of Order::first, then those of Order::last, to let go of one
    /// piece; true when one of them did.
    static bool giveWay();

protected:
    /// Listed from construction to destruction.
    explicit SpareHeap(Order order);
    ~SpareHeap();

    /// Frees one piece of what is held; false when nothing was. Must not take heap itself.
    virtual bool releasePiece() = 0;

private:
    Order order;
    SpareHeap* next = nullptr;
    SpareHeap* previous = nullptr;
};
