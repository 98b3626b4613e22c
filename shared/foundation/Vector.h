#pragma once

// Vectors, byte buffers and pairs: the library's containers.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Push.h"

namespace Util {

class String;

template <class A, class B>
using Pair = std::pair<A, B>;

// The standard vector with checked element access: an index out of range is an
// invalid parameter and throws Util::Exception.
template <class T>
class Vector : public std::vector<T> {
    using Base = std::vector<T>;

public:
    using Base::Base;
    Vector() = default;
    Vector(const Vector&) = default;
    Vector(Vector&&) noexcept = default;
    Vector& operator=(const Vector&) = default;
    Vector& operator=(Vector&&) noexcept = default;
    virtual ~Vector() = default;

    // Insert count elements of other, starting at first, before index (index
    // may equal the size: append).
    virtual void InsertRange(std::size_t index, const Vector& other, std::size_t first, std::size_t count)
    {
        CheckIndex(index, this->size() + 1);
        CheckIndex(first + count, other.size() + 1);
        Base::insert(this->begin() + index, other.begin() + first, other.begin() + first + count);
    }
    virtual void InsertAt(std::size_t index, const T& element)
    {
        CheckIndex(index, this->size() + 1);
        Base::insert(this->begin() + index, element);
    }

    T& operator[](std::size_t index) { return CheckIndex(index, this->size()), Base::operator[](index); }
    const T& operator[](std::size_t index) const { return CheckIndex(index, this->size()), Base::operator[](index); }
    T& GetAt(std::size_t index) { return (*this)[index]; }
    const T& GetAt(std::size_t index) const { return (*this)[index]; }

    // Bubble sort with compare(const T*, const T*) returning <0, 0 or >0.
    // Equal elements are never swapped.
    template <class Compare>
    void Sort(Compare compare, bool ascending = true)
    {
        const std::size_t count = this->size();
        if (count < 2)
            return;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            for (std::size_t j = count - 1; j-- > i;) {
                const int order = compare(&Base::operator[](j), &Base::operator[](j + 1));
                if (ascending ? order > 0 : order < 0)
                    std::swap(Base::operator[](j), Base::operator[](j + 1));
            }
        }
    }

    // Index of the first element equal to value, or -1.
    int Find(const T& value) const
    {
        for (std::size_t i = 0; i < this->size(); ++i)
            if (Base::operator[](i) == value)
                return static_cast<int>(i);
        return -1;
    }

    // Removes every element equal to value, keeping the order; returns the new count.
    std::size_t Remove(const T& value)
    {
        std::erase(static_cast<Base&>(*this), value);
        return this->size();
    }

    void Fill(const T& value) { std::fill(this->begin(), this->end(), value); }

    // For vectors of file names: the index of the first entry that names the same
    // file (IsSameFile), or -1; and whether there is one.
    int FindFile(const T& name) const
        requires requires(const T& a) { a.IsSameFile(a); }
    {
        for (std::size_t i = 0; i < this->size(); ++i)
            if (Base::operator[](i).IsSameFile(name))
                return static_cast<int>(i);
        return -1;
    }
    bool ContainsFile(const T& name) const
        requires requires(const T& a) { a.IsSameFile(a); }
    {
        return FindFile(name) != -1;
    }

    // Address of the element at offset; null for an empty vector.
    T* At(std::size_t offset) { return this->empty() ? nullptr : &(*this)[offset]; }
    const T* At(std::size_t offset) const { return this->empty() ? nullptr : &(*this)[offset]; }

private:
    static void CheckIndex(std::size_t index, std::size_t limit)
    {
        if (index >= limit)
            WinUtil::InvalidParameterHandler(nullptr, nullptr, nullptr, 0);
    }
};

// Raw bytes.
class Buffer : public Vector<unsigned char> {
public:
    Buffer() = default;
    explicit Buffer(std::size_t count) : Vector<unsigned char>(count, 0) {}
    Buffer(const unsigned char* bytes, std::size_t count) : Vector<unsigned char>(bytes, bytes + count) {}
    Buffer(const Buffer&) = default;
    Buffer(Buffer&&) noexcept = default;
    Buffer& operator=(const Buffer&) = default;
    Buffer& operator=(Buffer&&) noexcept = default;
    ~Buffer() override = default;

    // The bytes as text, exactly as many as the buffer holds.
    String GetText() const;
};

// Sum of the bytes taken as signed characters (the link's block checksum).
int ByteSum(const void* bytes, std::size_t count);

// For results that must be true: a zero value breaks into an attached debugger.
// Returns whether value is non-zero.
bool Verify(long long value);

}  // namespace Util
