#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

class CRmsBlockCache;

// The bytes that the RMS blocks of many channels (of one record or of several) keep together: past the
// limit the least recently drawn blocks go first. The blocks drawn or stored since the last NextPicture
// stay even past it, so that a drawing never loses a block it reads; the limit bounds everything else.
// Blocks are stored (and so given up) on the thread that owns the record; the pictures and the blocks
// they drew may be marked from several threads that draw one record at once, hence the lock.
class CRmsBlockBudget {
public:
    static constexpr std::size_t kDefaultBytes = std::size_t {256} << 20;

    explicit CRmsBlockBudget(std::size_t limitBytes = kDefaultBytes) : m_nLimit(limitBytes) {}
    CRmsBlockBudget(const CRmsBlockBudget&) = delete;
    CRmsBlockBudget& operator=(const CRmsBlockBudget&) = delete;

    std::size_t Limit() const;
    void SetLimit(std::size_t limitBytes);
    std::size_t KeptBytes() const;
    // The most kept at once since the budget was made or ResetPeak.
    std::size_t PeakBytes() const;
    void ResetPeak();
    std::size_t KeptBlocks() const;
    // The blocks drawn until now may go when room is needed: called when a new picture begins, or after
    // a batch of blocks a picture asked for is in.
    void NextPicture();

    struct Entry {
        CRmsBlockCache* cache;
        int block;
        std::size_t bytes;
        std::uint64_t picture;
    };
    using Handle = std::list<Entry>::iterator;
    // A block just stored, as the most recently drawn; then the least recently drawn ones go while past
    // the limit (their caches are told).
    Handle Add(CRmsBlockCache* cache, int block, std::size_t bytes);
    // The block was drawn (or read) now.
    void Touch(Handle handle);
    // The cache gave the block up itself.
    void Remove(Handle handle);

private:
    void Evict();

    mutable std::mutex m_mutex;
    std::list<Entry> m_lstUse;  // the most recently drawn first
    std::size_t m_nLimit;
    std::size_t m_nKept = 0;
    std::size_t m_nPeak = 0;
    std::uint64_t m_nPicture = 0;
};
