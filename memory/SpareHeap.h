// Heap held only to go faster, such as the gzip reader's restart points. It gives
// way to every other need: when the heap or the page pool cannot be had, every holder
// lets go of what it holds and the request is made once more, so that what is held
// to go faster never costs a boot.
#pragma once

class SpareHeap {
public:
    SpareHeap(const SpareHeap&) = delete;
    SpareHeap& operator=(const SpareHeap&) = delete;

    /// Asks every holder to let go; true when any of them held something.
    static bool releaseAll();

protected:
    /// Listed from construction to destruction.
    SpareHeap();
    ~SpareHeap();

    /// Frees what is held; false when nothing was. Must not take heap itself.
    virtual bool release() = 0;

private:
    SpareHeap* next = nullptr;
    SpareHeap* previous = nullptr;
};
