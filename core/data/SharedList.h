#pragma once

#include <list>
#include <memory>

// A list that copies of its holder share until one of them changes it: the
// pixels and voxels of an object pass from the detection to the tracker's
// copies and to the actors without a copy of their thousands of points.
template <typename T>
class SharedList
{
public:
    const std::list<T>& get() const
    {
        static const std::list<T> none;
        return m_list ? *m_list : none;
    }

    // The given list and the held one change places: the caller's list
    // receives the old contents (a copy of them when other holders share
    // them).
    void exchange(std::list<T>& other)
    {
        if (m_list && m_list.use_count() == 1) {
            m_list->swap(other);
            return;
        }
        auto taken = std::make_shared<std::list<T>>(std::move(other));
        other.clear();
        if (m_list)
            other = *m_list;
        m_list = std::move(taken);
    }

    void clear() { m_list.reset(); }

private:
    std::shared_ptr<std::list<T>> m_list;
};
