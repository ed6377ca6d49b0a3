#pragma once

#include "NodeBlockAllocator.h"

#include <list>
#include <memory>

// A list of points whose nodes come from blocks of their own rather than from
// the general heap (NodeBlockAllocator.h): an object's thousands of points are
// built every frame and kept for a while by the tracker's copies.
template <typename T>
using PointList = std::list<T, NodeBlockAllocator<T>>;

// A list that copies of its holder share until one of them changes it: the
// pixels and voxels of an object pass from the detection to the tracker's
// copies and to the actors without a copy of their thousands of points.
template <typename T>
class SharedList
{
public:
    const PointList<T>& get() const
    {
        static const PointList<T> none;
        return m_list ? *m_list : none;
    }

    // The given list and the held one change places: the caller's list
    // receives the old contents (a copy of them when other holders share
    // them).
    void exchange(PointList<T>& other)
    {
        if (m_list && m_list.use_count() == 1) {
            m_list->swap(other);
            return;
        }
        auto taken = std::make_shared<PointList<T>>(std::move(other));
        other.clear();
        if (m_list)
            other = *m_list;
        m_list = std::move(taken);
    }

    // The same for a list on the general heap: its points are copied in and
    // the old contents copied out.
    void exchange(std::list<T>& other)
    {
        PointList<T> taken(other.begin(), other.end());
        exchange(taken);
        other.assign(taken.begin(), taken.end());
    }

    void clear() { m_list.reset(); }

private:
    std::shared_ptr<PointList<T>> m_list;
};
