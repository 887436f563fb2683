#pragma once
// Memory of the network objects a layer holds by the ten thousand (nodes, activities and each
// node's two lists), kept for the next object of the same class rather than handed back to the
// heap at once.
//
// A whole project read again (SetJson, an undo step, a backup restored) lets go of every node and
// activity of the old layers and makes as many new ones straight after. Handed back one by one,
// the blocks, a few hundred bytes each, are merged with their free neighbours and sorted into the
// heap's bins, and the new objects are then cut out of those bins again: on a large project that
// bookkeeping cost as much as reading the objects' members. A freed block here goes on a list of
// its own size and the next object of the class takes it as it is.
//
// A class opts in by declaring
//     static void* operator new(std::size_t size) { return RecycledBlocks<C>::take(size); }
//     static void operator delete(void* p, std::size_t size) noexcept { RecycledBlocks<C>::give(p, size); }
// Each thread keeps its own list (an object may go on another thread than the one that made it:
// its block then joins that thread's list), at most kKeptBytes of blocks per class; the rest go
// back to the heap, and a thread's list goes back when the thread ends. Builds with the address
// sanitizer hand every block back at once, so that a use after release is still caught.
#include <cstddef>
#include <new>

namespace schedra {

#if defined(__SANITIZE_ADDRESS__)
#define SCHEDRA_RECYCLE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCHEDRA_RECYCLE_BLOCKS 0
#endif
#endif
#ifndef SCHEDRA_RECYCLE_BLOCKS
#define SCHEDRA_RECYCLE_BLOCKS 1
#endif

template <typename T> class RecycledBlocks {
public:
    // Enough for the nodes, activities or lists of a project of some 20,000 activities.
    static constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
    static constexpr std::size_t kKept = kKeptBytes / sizeof(T);

    static void* take(std::size_t size)
    {
#if SCHEDRA_RECYCLE_BLOCKS
        // Another size is a class derived from T: its blocks are never kept.
        if (size == sizeof(T)) {
            if (Block* block = shelf_.head) {
                shelf_.head = block->next;
                --shelf_.count;
                return block;
            }
        }
#endif
        return ::operator new(size);
    }

    static void give(void* p, std::size_t size) noexcept
    {
        if (!p) return;
#if SCHEDRA_RECYCLE_BLOCKS
        if (size == sizeof(T) && shelf_.count < kKept && !shelf_.closed) {
            // The first block kept on a thread arranges for the thread's list to go back.
            thread_local const Closer closer;
            static_cast<void>(closer);
            if (!shelf_.closed) {
                shelf_.head = ::new (p) Block{shelf_.head};
                ++shelf_.count;
                return;
            }
        }
#else
        static_cast<void>(size);
#endif
        ::operator delete(p);
    }

    // How many blocks the calling thread keeps.
    static std::size_t kept() { return shelf_.count; }

private:
    static_assert(sizeof(T) >= sizeof(void*) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    struct Block {
        Block* next;
    };
    // Plain data, usable to the thread's very end.
    struct Shelf {
        Block* head;
        std::size_t count;
        bool closed;  // the thread is ending: blocks go straight back to the heap
    };
    struct Closer {
        Closer() = default;
        Closer(const Closer&) = delete;
        Closer& operator=(const Closer&) = delete;
        ~Closer()
        {
            shelf_.closed = true;
            while (Block* block = shelf_.head) {
                shelf_.head = block->next;
                ::operator delete(static_cast<void*>(block));
            }
            shelf_.count = 0;
        }
    };
    static inline thread_local constinit Shelf shelf_{nullptr, 0, false};
};

}  // namespace schedra
