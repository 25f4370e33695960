#pragma once

namespace tavi {

/// Hands the memory freed during its lifetime back to the system when it ends. glibc keeps freed
/// memory for the process's later allocations, and a host that called for one large report may
/// make none: without this it would hold the report's size for the rest of its life.
class FreedMemoryReturn
{
public:
    FreedMemoryReturn() = default;
    ~FreedMemoryReturn();
    FreedMemoryReturn(const FreedMemoryReturn &) = delete;
    FreedMemoryReturn &operator=(const FreedMemoryReturn &) = delete;
};

}  // namespace tavi
