/*
 * Packs 16-bit pixels into 32-bit words and restores them. compress measures a pair of runs, then
 * sends the lengths and pixel differences through NibbleWriter; decompress reads them back in the
 * same order through NibbleReader, so a format change has to be made on both sides. Both start the
 * previous pixel value at 0 and carry it across zero runs. The pixel count is not stored in the
 * words, so the caller must supply it again for decoding.
 */
#include "rvl.h"

#include <cstddef>

namespace rvl {

namespace {

class NibbleWriter
{
public:
    explicit NibbleWriter(std::vector<uint32_t>& out) : out_(out) {}

    // Sends the lowest three bits first, and zero still takes one nibble. For example, 10 goes out
    // as 0xA (payload 2, more to follow) and then 0x1.
    void value(uint32_t v)
    {
        do {
            uint32_t nibble = v & 0x7u;
            v >>= 3;
            if (v)
                nibble |= 0x8u;
            put(nibble);
        } while (v);
    }

    void flush()
    {
        if (count_ > 0) {
            // Moves a partly filled word up so that its first nibble sits in the top four bits,
            // where the reader starts.
            word_ <<= 4 * (8 - count_);
            out_.push_back(word_);
            word_ = 0;
            count_ = 0;
        }
    }

private:
    void put(uint32_t nibble)
    {
        word_ = (word_ << 4) | nibble;
        if (++count_ == 8) {
            out_.push_back(word_);
            word_ = 0;
            count_ = 0;
        }
    }

    std::vector<uint32_t>& out_;
    uint32_t word_ = 0;
    int count_ = 0;
};

class NibbleReader
{
public:
    explicit NibbleReader(const std::vector<uint32_t>& in) : in_(in) {}

    bool value(uint32_t& v)
    {
        v = 0;
        int shift = 0;
        uint32_t nibble;
        do {
            // A 32-bit value needs at most eleven groups, at shifts 0 to 30; a twelfth would shift
            // by 33, beyond the word's width, so it is refused.
            if (!get(nibble) || shift > 30)
                return false;
            v |= (nibble & 0x7u) << shift;
            shift += 3;
        } while (nibble & 0x8u);
        return true;
    }

private:
    bool get(uint32_t& nibble)
    {
        if (left_ == 0) {
            if (next_ >= in_.size())
                return false;
            word_ = in_[next_++];
            left_ = 8;
        }
        nibble = word_ >> 28;
        word_ <<= 4;
        --left_;
        return true;
    }

    const std::vector<uint32_t>& in_;
    std::size_t next_ = 0;
    uint32_t word_ = 0;
    int left_ = 0;
};

} // namespace

std::vector<uint32_t> compress(const uint16_t* input, int count)
{
    std::vector<uint32_t> out;
    out.reserve(static_cast<std::size_t>(count) / 4);
    NibbleWriter writer(out);
    int previous = 0;
    int i = 0;
    while (i < count) {
        int zeros = 0;
        while (i < count && input[i] == 0) {
            ++zeros;
            ++i;
        }
        writer.value(static_cast<uint32_t>(zeros));
        int nonZeros = 0;
        for (int j = i; j < count && input[j] != 0; ++j)
            ++nonZeros;
        writer.value(static_cast<uint32_t>(nonZeros));
        for (int k = 0; k < nonZeros; ++k, ++i) {
            const int current = input[i];
            const int delta = current - previous;
            // Folds the sign into the lowest bit so that small differences either way stay short:
            // 3 becomes 6 and -3 becomes 5.
            const uint32_t zigzag = (static_cast<uint32_t>(delta) << 1) ^ static_cast<uint32_t>(delta >> 31);
            writer.value(zigzag);
            previous = current;
        }
    }
    writer.flush();
    return out;
}

bool decompress(const std::vector<uint32_t>& words, uint16_t* output, int count)
{
    NibbleReader reader(words);
    int previous = 0;
    int i = 0;
    while (i < count) {
        uint32_t zeros = 0, nonZeros = 0;
        // Checked before writing, so a run length can't carry the loop past the end of output.
        // Pixels decoded before a failure remain there.
        if (!reader.value(zeros) || zeros > static_cast<uint32_t>(count - i))
            return false;
        for (uint32_t k = 0; k < zeros; ++k)
            output[i++] = 0;
        if (!reader.value(nonZeros) || nonZeros > static_cast<uint32_t>(count - i))
            return false;
        for (uint32_t k = 0; k < nonZeros; ++k) {
            uint32_t zigzag = 0;
            if (!reader.value(zigzag))
                return false;
            // Undoes the zigzag: 5 gives 2 ^ -1 = -3.
            const int delta = static_cast<int>(zigzag >> 1) ^ -static_cast<int>(zigzag & 1u);
            previous += delta;
            output[i++] = static_cast<uint16_t>(previous);
        }
    }
    return true;
}

} // namespace rvl
