/*
 * Stores and reads array cells through either one contiguous block or a hash map of pages,
 * charging a shared memory budget in cells. A store goes through put, which allocates or grows the
 * block when the index lies outside it, or hands over to pages when growth would be too large or
 * too sparse. Block offsets follow the current extents while page keys follow the declared sizes,
 * so cells are re-addressed on a switch. Budget is taken before memory is obtained and given back
 * when the block or pages go, and a refused store returns false.
 */
#include "values/array.hpp"

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace vex {

namespace {
// A growing block is abandoned for pages once it would exceed this, or be mostly empty.
constexpr uint64_t kGrowLimit = uint64_t{1} << 22;
constexpr uint64_t kSparseFactor = 16;
constexpr uint64_t kSmallBlock = 1 << 16;

// Blocks of many megabytes come straight from the system: a row growing in order then moves
// without being copied, and the block asks for large pages, so filling it takes a few hundred
// page faults instead of thousands (a good part of a big sieve's time). Smaller blocks, and
// systems without these calls, use the C heap.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
constexpr size_t kMappedBytes = size_t{1} << 22;

void adviseLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole 2 MiB stretches inside the block qualify, so the start rounds up and the end
    // rounds down: 4 MiB starting at address 5 MiB gives the range from 6 to 8 MiB. The call is a
    // hint, so its result is ignored.
    constexpr uintptr_t kLarge = uintptr_t{1} << 21;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLarge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void* mapBlock(size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    adviseLargePages(block, bytes);
    return block;
}
#endif

// A zeroed block of `cells` cells.
Value* newBlock(uint64_t cells, bool& mapped) {
    // Asking for at least one cell keeps a zero-cell array from getting a null pointer, which
    // callers read as out of memory.
    const size_t bytes = (cells ? cells : 1) * sizeof(Value);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (bytes >= kMappedBytes) {
        mapped = true;
        return static_cast<Value*>(mapBlock(bytes));
    }
#endif
    mapped = false;
    return static_cast<Value*>(std::calloc(bytes / sizeof(Value), sizeof(Value)));
}

// The block with room for `cells` cells, its first `used` ones moved as plain bytes; the rest is
// raw memory. Null (the old block kept) when there is no memory.
Value* growBlock(Value* block, uint64_t oldCells, uint64_t used, uint64_t cells, bool& mapped) {
    const size_t bytes = cells * sizeof(Value);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (mapped) {
        void* moved = mremap(block, oldCells * sizeof(Value), bytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) return nullptr;
        adviseLargePages(moved, bytes);
        return static_cast<Value*>(moved);
    }
    if (bytes >= kMappedBytes) {
        void* fresh = mapBlock(bytes);
        if (!fresh) return nullptr;
        // Only the used cells are copied, as the rest may be raw memory. The values change address
        // without constructors or destructors running, so the old block is freed as plain bytes.
        std::memcpy(fresh, static_cast<void*>(block), used * sizeof(Value));
        std::free(block);
        mapped = true;
        return static_cast<Value*>(fresh);
    }
#else
    (void)oldCells;
    (void)used;
    (void)mapped;
#endif
    return static_cast<Value*>(std::realloc(static_cast<void*>(block), bytes));
}

void freeBlock(Value* block, uint64_t cells, bool mapped) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (mapped) {
        // The length must match the one mapped, including the one-cell minimum from newBlock.
        munmap(block, (cells ? cells : 1) * sizeof(Value));
        return;
    }
#else
    (void)cells;
    (void)mapped;
#endif
    std::free(block);
}
}  // namespace

ArrayObject::ArrayObject(std::vector<int64_t> dims, MemoryBudget* budget) : dims_(std::move(dims)), budget_(budget) {
    for (int64_t d : dims_) {
        uint64_t n = d > 0 ? static_cast<uint64_t>(d) : 0;
        // The product saturates at 2^62 instead of wrapping: three dimensions of 2147483647 reach
        // the cap at the third. A size of zero or less makes the total 0.
        total_ = (n != 0 && total_ > (uint64_t{1} << 62) / n) ? (uint64_t{1} << 62) : total_ * n;
    }
    mode_ = total_ <= kDenseLimit ? Mode::Dense : Mode::Growing;
    extents_.assign(dims_.size(), 0);
}

void ArrayObject::releaseCells() {
    if (!cells_) return;
    // In a row, cells from extent0_ onwards may be raw memory, and running a destructor on them
    // would read garbage. With more dimensions the whole block was zeroed, so every cell is a
    // valid value.
    const uint64_t initialized = dims_.size() == 1 ? extent0_ : capacity_;
    for (uint64_t i = 0; i < initialized; ++i) cells_[i].~Value();
    freeBlock(cells_, capacity_, mapped_);
    cells_ = nullptr;
    if (budget_) budget_->give(capacity_);
    capacity_ = 0;
    extent0_ = 0;
}

ArrayObject::~ArrayObject() {
    releaseCells();
    if (budget_) budget_->give(pages_.size() * (kPageMask + 1));
}

uint64_t ArrayObject::linearOf(const int64_t* indices) const {
    uint64_t linear = 0;
    for (size_t d = 0; d < dims_.size(); ++d)
        linear = linear * static_cast<uint64_t>(dims_[d]) + static_cast<uint64_t>(indices[d]);
    return linear;
}

// Inverse of linearOf: with sizes 3 × 4, indices (1, 2) give 6, and 6 splits into 6 % 4 = 2 and
// then 1 % 3 = 1. A size of zero or less counts as 1 here to avoid dividing by zero.
void ArrayObject::splitLinear(uint64_t linear, int64_t* indices) const {
    for (size_t d = dims_.size(); d-- > 0;) {
        uint64_t n = dims_[d] > 0 ? static_cast<uint64_t>(dims_[d]) : 1;
        indices[d] = static_cast<int64_t>(linear % n);
        linear /= n;
    }
}

// Replaces the block by one over `extents`, moving the assigned cells.
bool ArrayObject::allocate(const std::vector<int64_t>& extents) {
    uint64_t size = 1;
    for (int64_t e : extents) size *= static_cast<uint64_t>(e);
    if (budget_ && !budget_->take(size)) return false;
    if (cells_ && dims_.size() == 1) {
        // A row grows in place: values move as plain bytes, and the new tail is made empty only
        // when a store reaches it (a row filled in order never pays for clearing).
        Value* cells = growBlock(cells_, capacity_, extent0_, size, mapped_);
        if (!cells) {
            if (budget_) budget_->give(size);
            return false;
        }
        // The new size was charged in full above, so the old charge is returned now; growing from
        // 64 to 128 cells briefly counts 192.
        if (budget_) budget_->give(capacity_);
        cells_ = cells;
        capacity_ = size;
        extents_ = extents;
        return true;
    }
    static_assert(static_cast<int>(ValueKind::Empty) == 0, "an all-zero value must be empty");
    bool mapped;
    Value* cells = newBlock(size, mapped);
    if (!cells) {
        if (budget_) budget_->give(size);
        return false;
    }
    if (cells_) {
        std::vector<int64_t> idx(dims_.size());
        auto move = [&](const std::vector<int64_t>& at, const Value& v) {
            uint64_t linear = 0;
            for (size_t d = 0; d < at.size(); ++d)
                linear = linear * static_cast<uint64_t>(extents[d]) + static_cast<uint64_t>(at[d]);
            cells[linear] = v;
        };
        // Changing an inner extent changes the offsets: going from 64 × 64 to 64 × 128 moves cell
        // (1, 0) from 64 to 128. The walk reads the old cells_ and extents_, so it must finish
        // before either is replaced.
        forEachDense(0, 0, idx, move);
    }
    uint64_t keep = assigned_;
    releaseCells();
    assigned_ = keep;
    cells_ = cells;
    mapped_ = mapped;
    capacity_ = size;
    extents_ = extents;
    extent0_ = dims_.size() == 1 ? static_cast<uint64_t>(extents_[0]) : 0;
    return true;
}

bool ArrayObject::toPages() {
    if (cells_) {
        std::vector<std::pair<uint64_t, Value>> moved;
        std::vector<int64_t> idx(dims_.size());
        auto collect = [&](const std::vector<int64_t>& at, const Value& v) { moved.emplace_back(linearOf(at.data()), v); };
        forEachDense(0, 0, idx, collect);
        // The values are held in the temporary list by now, so releasing the block first frees its
        // budget for the pages about to be added.
        releaseCells();
        mode_ = Mode::Paged;
        for (auto& [linear, v] : moved)
            if (!putPaged(linear, std::move(v))) return false;
    }
    mode_ = Mode::Paged;
    return true;
}

bool ArrayObject::grow(const int64_t* indices) {
    std::vector<int64_t> extents(extents_);
    uint64_t size = 1;
    for (size_t d = 0; d < dims_.size(); ++d) {
        int64_t wanted = std::max<int64_t>(indices[d] + 1, extents[d]);
        // An extent that must grow at least doubles, starting from 64, so filling in order
        // reallocates rarely: index 0 gives 64 and index 64 gives 128, capped by the declared
        // size.
        if (wanted > extents[d]) wanted = std::max<int64_t>({wanted, extents[d] * 2, 64});
        extents[d] = std::min(wanted, dims_[d]);
        size *= static_cast<uint64_t>(extents[d]);
    }
    // A first store at index 100000 wants 100001 cells, above both 65536 and 16 × 1, so it goes to
    // pages; a full row of 65536 doubling to 131072 stays a block. The switch also returns false,
    // and put tells it from a refusal by looking at mode_.
    if (size > kGrowLimit || (size > kSmallBlock && size > kSparseFactor * (assigned_ + 1))) return toPages() && false;
    return allocate(extents);
}

ArrayObject::Page* ArrayObject::addPage(uint64_t key) {
    if (budget_ && !budget_->take(kPageMask + 1)) return nullptr;
    auto page = std::make_unique<Page>();
    Page* raw = page.get();
    pages_.emplace(key, std::move(page));
    // The cache has one slot per low four bits of the key, so pages 3 and 19 displace each other.
    // The raw pointer survives a rehash of the map because the page itself stays on the heap.
    cacheKey_[key & (kCacheSize - 1)] = key;
    cachePage_[key & (kCacheSize - 1)] = raw;
    return raw;
}

bool ArrayObject::putPaged(uint64_t linear, Value v) {
    // Linear index 1000 falls in page 3, cell 232.
    Page* page = findPage(linear >> kPageBits);
    if (!page && !(page = addPage(linear >> kPageBits))) return false;
    page->cells[linear & kPageMask] = std::move(v);
    return true;
}

const Value* ArrayObject::at(const int64_t* indices) const {
    if (mode_ == Mode::Paged) return atPaged(linearOf(indices));
    if (dims_.size() == 1) return at1(indices[0]);
    if (!cells_) return nullptr;
    uint64_t linear = 0;
    for (size_t d = 0; d < dims_.size(); ++d) {
        // An index beyond the current extents is legal but was never stored to, so it reads as
        // unassigned.
        if (indices[d] >= extents_[d]) return nullptr;
        linear = linear * static_cast<uint64_t>(extents_[d]) + static_cast<uint64_t>(indices[d]);
    }
    const Value& v = cells_[linear];
    return v.empty() ? nullptr : &v;
}

bool ArrayObject::put(const int64_t* indices, Value v) {
    // A dense array gets its block at the first store, so one that is never written costs no
    // cells.
    if (mode_ == Mode::Dense && !cells_ && !allocate(dims_)) return false;
    if (mode_ == Mode::Growing) {
        bool inside = cells_ != nullptr;
        for (size_t d = 0; inside && d < dims_.size(); ++d) inside = indices[d] < extents_[d];
        if (!inside && !grow(indices) && mode_ != Mode::Paged) return false;
    }
    if (mode_ == Mode::Paged) return putPaged(linearOf(indices), std::move(v));
    if (dims_.size() == 1 && static_cast<uint64_t>(indices[0]) >= extent0_) {
        const uint64_t end = static_cast<uint64_t>(indices[0]) + 1;
        // Clears the skipped cells and the target, since the assignment below needs a valid old
        // value there. With extent0_ at 64, a store at 70 zeroes cells 64 to 70 and sets extent0_
        // to 71.
        std::memset(static_cast<void*>(cells_ + extent0_), 0, (end - extent0_) * sizeof(Value));
        extent0_ = end;
    }
    uint64_t linear = 0;
    for (size_t d = 0; d < dims_.size(); ++d)
        linear = linear * static_cast<uint64_t>(extents_[d]) + static_cast<uint64_t>(indices[d]);
    Value& cell = cells_[linear];
    // Overwriting an assigned cell must not count twice, because grow judges sparseness by this
    // number.
    if (cell.empty()) ++assigned_;
    cell = std::move(v);
    return true;
}

const Value* ArrayObject::get(uint64_t linear) const {
    std::vector<int64_t> idx(dims_.size());
    // The linear index runs over the declared sizes, while a growing block has a different row
    // length, so it is split into indices first.
    splitLinear(linear, idx.data());
    return at(idx.data());
}

bool ArrayObject::set(uint64_t linear, Value v) {
    std::vector<int64_t> idx(dims_.size());
    splitLinear(linear, idx.data());
    return put(idx.data(), std::move(v));
}

ArrayObject* ArrayObject::deepCopy() const {
    auto* copy = new ArrayObject(dims_, budget_);
    bool ok = true;
    forEachAssigned([&](const std::vector<int64_t>& at, const Value& v) {
        // The walk cannot be stopped early, so after a refusal the remaining calls do nothing;
        // deleting the partial copy then returns its budget.
        if (ok) ok = copy->put(at.data(), v);
    });
    if (!ok) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace vex
